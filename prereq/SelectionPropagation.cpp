#include "prereq/SelectionPropagation.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/HResultException.h"
#include "prereq/PrerequisiteEvaluation.h"

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A propagation that looks up more links than this sorts the list once instead of scanning it
// at every step, so that a long ParentPrereq chain costs n log n rather than n squared, while a
// selection that touches one or two prerequisites costs no more than a scan.
constexpr std::size_t kScansBeforeSorting = 8;

// Answers the two questions of the propagation in list order: the next child of a name, and
// the first prerequisite of a name. Names do not change while a selection propagates.
class SelectionLinks {
public:
    explicit SelectionLinks(const std::vector<Prerequisite>& prereqs) : prereqs_(prereqs) {}

    // The first prerequisite at or after `from` whose ParentPrereq is `name`; kNone if none.
    std::size_t NextChild(const WString& name, std::size_t from) {
        if (from == 0) CountLookup();
        if (!sorted_) {
            for (std::size_t i = from; i < prereqs_.size(); ++i)
                if (prereqs_[i].ParentPrereq == name) return i;
            return kNone;
        }
        return FirstAtOrAfter(byParent_, &Prerequisite::ParentPrereq, name, from);
    }

    // The first prerequisite in list order whose Name is `name`; kNone if none.
    std::size_t FirstNamed(const WString& name) {
        CountLookup();
        if (!sorted_) {
            for (std::size_t i = 0; i < prereqs_.size(); ++i)
                if (prereqs_[i].Name == name) return i;
            return kNone;
        }
        return FirstAtOrAfter(byName_, &Prerequisite::Name, name, 0);
    }

private:
    using Field = WString Prerequisite::*;

    void CountLookup() {
        if (sorted_ || ++lookups_ <= kScansBeforeSorting) return;
        for (std::size_t i = 0; i < prereqs_.size(); ++i) {
            byName_.push_back(i);
            if (!prereqs_[i].ParentPrereq.empty()) byParent_.push_back(i);
        }
        Sort(byName_, &Prerequisite::Name);
        Sort(byParent_, &Prerequisite::ParentPrereq);
        sorted_ = true;
    }

    // By the field's text, then by position, so that equal texts keep list order.
    void Sort(std::vector<std::size_t>& order, Field field) const {
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int c = (prereqs_[a].*field).compare(prereqs_[b].*field);
            return c < 0 || (c == 0 && a < b);
        });
    }

    std::size_t FirstAtOrAfter(const std::vector<std::size_t>& order, Field field, const WString& text,
                               std::size_t from) const {
        auto it = std::lower_bound(order.begin(), order.end(), from, [&](std::size_t i, std::size_t position) {
            const int c = (prereqs_[i].*field).compare(text);
            return c < 0 || (c == 0 && i < position);
        });
        return it != order.end() && prereqs_[*it].*field == text ? *it : kNone;
    }

    const std::vector<Prerequisite>& prereqs_;
    std::size_t lookups_ = 0;
    bool sorted_ = false;
    std::vector<std::size_t> byName_;
    std::vector<std::size_t> byParent_;
};

// One pending change, as a call of the recursive rule would hold it: which step it is at and,
// among the children, where to look next.
struct Frame {
    enum class Step : std::uint8_t { Children, Parent, Done };
    std::size_t index;
    bool selected;
    Step step;
    std::size_t nextChild;
};

}  // namespace

void PropagateSelection(std::vector<Prerequisite>& prereqs, std::size_t index, bool selected,
                        const SelectionChanged& changed) {
    if (index >= prereqs.size()) ThrowHResult(hresult::Bounds);
    SelectionLinks links(prereqs);
    std::vector<Frame> stack;
    auto change = [&](std::size_t target, bool value) {
        Prerequisite& prereq = prereqs[target];
        if (prereq.IsSelected == value) return;
        prereq.IsSelected = value;
        if (changed) changed(prereq);
        stack.push_back({target, value, Frame::Step::Children, 0});
    };

    change(index, selected);
    while (!stack.empty()) {
        // Copied: a change pushes a frame and may move the stack.
        Frame frame = stack.back();
        const Prerequisite& prereq = prereqs[frame.index];
        if (frame.step == Frame::Step::Children) {
            std::size_t child = links.NextChild(prereq.Name, frame.nextChild);
            while (child != kNone && (child == frame.index || prereqs[child].State == PrerequisiteState::Unsupported))
                child = links.NextChild(prereq.Name, child + 1);
            if (child != kNone) {
                stack.back().nextChild = child + 1;
                change(child, frame.selected && MustBeInstalled(prereqs[child].State));
            } else {
                stack.back().step = Frame::Step::Parent;
            }
            continue;
        }
        if (frame.step == Frame::Step::Parent) {
            stack.back().step = Frame::Step::Done;
            if (frame.selected && !prereq.ParentPrereq.empty()) {
                const std::size_t parent = links.FirstNamed(prereq.ParentPrereq);
                if (parent == kNone) ThrowHResult(hresult::Bounds);
                const PrerequisiteState state = prereqs[parent].State;
                if (state != PrerequisiteState::Found && state != PrerequisiteState::Unsupported) change(parent, true);
            }
            continue;
        }
        // A cycle of parents cannot leave the flag changed.
        prereqs[frame.index].IsSelected = frame.selected;
        stack.pop_back();
    }
}
