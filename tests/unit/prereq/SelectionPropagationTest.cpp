#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/HResultException.h"
#include "prereq/PrerequisiteEvaluation.h"
#include "prereq/SelectionPropagation.h"
#include "tests/unit/prereq/RecursiveSelection.h"

namespace {

// All that a caller can observe of one run. Two runs are equal only if flags, order of changes and
// error all match, so reaching the same flags by a different route still counts as a difference.
struct Outcome {
    // One flag per prerequisite, in list order.
    std::vector<bool> selected;
    std::vector<WString> changes;  // names, in the order their flag changed
    std::int32_t error = 0;        // the HRESULT thrown, 0 for none

    bool operator==(const Outcome&) const = default;
};

// Takes the list by value, so select works on a private copy and the caller can hand the same
// starting list to the other implementation.
template <typename Select>
Outcome Run(std::vector<Prerequisite> prereqs, std::size_t index, bool selected, Select select) {
    Outcome outcome;
    try {
        select(prereqs, index, selected, outcome.changes);
    } catch (const HResultException& e) {
        // Only the code is kept, so a failure becomes part of the result to compare. Any other
        // exception type escapes to the test framework.
        outcome.error = e.code();
    }
    // Read after the catch on purpose: changes made before a failure stay visible. With B whose
    // parent "Nobody" is missing, the outcome has B selected as well as the error.
    for (const Prerequisite& prereq : prereqs) outcome.selected.push_back(prereq.IsSelected);
    return outcome;
}

// Adapts the callback interface to a list of names: each reported prerequisite appends its name,
// giving the same form of log that RecursiveSetSelected writes into its last argument.
Outcome Iterative(const std::vector<Prerequisite>& prereqs, std::size_t index, bool selected) {
    return Run(prereqs, index, selected, [](std::vector<Prerequisite>& list, std::size_t i, bool s, std::vector<WString>& changes) {
        PropagateSelection(list, i, s, [&](const Prerequisite& p) { changes.push_back(p.Name); });
    });
}

Outcome Recursive(const std::vector<Prerequisite>& prereqs, std::size_t index, bool selected) {
    return Run(prereqs, index, selected, RecursiveSetSelected);
}

// Gives the text that the expected strings are written in. Flags 1 and 1 with changes A, B and no
// error become "selected 11 changes A B error 0"; with no changes the word "changes" is followed
// directly by "error".
std::string Show(const Outcome& outcome) {
    std::string text = "selected ";
    for (bool s : outcome.selected) text += s ? '1' : '0';
    text += " changes";
    // Narrows character by character, which is enough for the plain ASCII names used here.
    for (const WString& name : outcome.changes) text += " " + std::string(name.begin(), name.end());
    return text + " error " + std::to_string(outcome.error);
}

struct Row {
    const wchar_t* name;
    const wchar_t* parent;
    PrerequisiteState state;
    bool selected;
};

// Keeps the order of the rows, so a case's index and the digits of its "selected" text refer to
// the same positions.
std::vector<Prerequisite> Make(const std::vector<Row>& rows) {
    std::vector<Prerequisite> prereqs;
    for (const Row& row : rows) {
        Prerequisite prereq;
        prereq.Name = row.name;
        prereq.ParentPrereq = row.parent;
        prereq.State = row.state;
        prereq.IsSelected = row.selected;
        prereqs.push_back(prereq);
    }
    return prereqs;
}

constexpr PrerequisiteState F = PrerequisiteState::Found, P = PrerequisiteState::FromPackage, D = PrerequisiteState::Download,
                       S = PrerequisiteState::OpenSite, U = PrerequisiteState::Unsupported;

}  // namespace

// Each case fixes one part of the rule. Take A (S) with children B (P) and C (D), all deselected,
// and select B: B changes first, pulls in its parent A, and A then brings C along, hence "changes
// B A C". B is also a child of A but is already selected, so it is not logged twice. In the cycles
// too, no member is logged more than once.
TEST(SelectionPropagation, MatchesTheRecursiveRuleOnSmallLists) {
    const struct {
        const char* what;
        std::vector<Row> prereqs;
        // May lie outside the list; that case expects a Bounds error and no changes.
        std::size_t index;
        bool selected;
        std::string expected;  // the outcome both must give
    } cases[] = {
        {"no change, no line", {{L"A", L"", P, true}}, 0, true, "selected 1 changes error 0"},
        {"a child that must be installed follows its parent",
         {{L"A", L"", P, false}, {L"B", L"A", D, false}}, 0, true, "selected 11 changes A B error 0"},
        {"a found child is deselected, its own child too",
         {{L"A", L"", P, false}, {L"B", L"A", F, true}, {L"C", L"B", P, true}}, 0, true,
         "selected 100 changes A B C error 0"},
        {"an unsupported child is left alone", {{L"A", L"", P, false}, {L"B", L"A", U, false}}, 0, true,
         "selected 10 changes A error 0"},
        {"a child pulls a parent that must be installed, and its siblings come along",
         {{L"A", L"", S, false}, {L"B", L"A", P, false}, {L"C", L"A", D, false}}, 1, true,
         "selected 111 changes B A C error 0"},
        {"a found parent stays out", {{L"A", L"", F, false}, {L"B", L"A", P, false}}, 1, true,
         "selected 01 changes B error 0"},
        {"deselecting never looks upward", {{L"A", L"", P, true}, {L"B", L"A", P, true}}, 1, false,
         "selected 10 changes B error 0"},
        {"the first of two equal names is the parent",
         {{L"A", L"", F, false}, {L"A", L"", P, false}, {L"B", L"A", P, false}}, 2, true,
         "selected 001 changes B error 0"},
        {"a missing parent fails after the child changed",
         {{L"B", L"Nobody", P, false}}, 0, true, "selected 1 changes B error " + std::to_string(hresult::Bounds)},
        {"a missing grandparent fails in the middle of the chain",
         {{L"A", L"Nobody", P, false}, {L"B", L"A", P, false}}, 1, true,
         "selected 11 changes B A error " + std::to_string(hresult::Bounds)},
        {"its own parent", {{L"A", L"A", P, false}}, 0, true, "selected 1 changes A error 0"},
        {"a cycle of two, selected", {{L"A", L"B", P, false}, {L"B", L"A", P, false}}, 0, true,
         "selected 11 changes A B error 0"},
        {"a cycle of two, deselected", {{L"A", L"B", P, true}, {L"B", L"A", P, true}}, 0, false,
         "selected 00 changes A B error 0"},
        {"a cycle of three with a found member",
         {{L"A", L"C", P, false}, {L"B", L"A", F, false}, {L"C", L"B", D, false}}, 0, true,
         "selected 101 changes A C error 0"},
        {"a cycle of three, all missing", {{L"A", L"C", P, false}, {L"B", L"A", D, false}, {L"C", L"B", S, false}},
         1, true, "selected 111 changes B C A error 0"},
        {"an index outside the list", {{L"A", L"", P, false}}, 1, true,
         "selected 0 changes error " + std::to_string(hresult::Bounds)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Prerequisite> prereqs = Make(c.prereqs);
        const Outcome iterative = Iterative(prereqs, c.index, c.selected);
        EXPECT_EQ(Show(iterative), c.expected);
        // Both sides are held to the written text, not just to each other, so an error they share
        // would still show.
        EXPECT_EQ(Show(Recursive(prereqs, c.index, c.selected)), c.expected);
    }
}

// Every list of up to three prerequisites named A, B, C or A, B, A (a duplicate), with every
// parent among their names, none or a missing one, every starting selection and the three kinds
// of state the rule tells apart (must be installed, found, unsupported).
TEST(SelectionPropagation, MatchesTheRecursiveRuleOnEveryListOfThree) {
    const PrerequisiteState states[] = {F, P, U};
    const std::vector<std::vector<const wchar_t*>> nameSets = {{L"A"}, {L"A", L"B"}, {L"A", L"B", L"C"}, {L"A", L"B", L"A"}};
    int compared = 0;
    for (const auto& names : nameSets) {
        const std::size_t n = names.size();
        std::vector<const wchar_t*> parents = {L"", L"X"};
        for (const wchar_t* name : names)
            if (std::find(parents.begin(), parents.end(), WString(name)) == parents.end()) parents.push_back(name);
        std::size_t combinations = 1;
        for (std::size_t i = 0; i < n; ++i) combinations *= parents.size() * std::size(states) * 2;
        for (std::size_t code = 0; code < combinations; ++code) {
            std::vector<Row> rows;
            std::size_t rest = code;
            for (std::size_t i = 0; i < n; ++i) {
                const wchar_t* parent = parents[rest % parents.size()];
                rest /= parents.size();
                const PrerequisiteState state = states[rest % std::size(states)];
                rest /= std::size(states);
                const bool selected = rest % 2 != 0;
                rest /= 2;
                rows.push_back({names[i], parent, state, selected});
            }
            const std::vector<Prerequisite> prereqs = Make(rows);
            for (std::size_t index = 0; index < n; ++index) {
                for (bool selected : {false, true}) {
                    const Outcome expected = Recursive(prereqs, index, selected);
                    const Outcome actual = Iterative(prereqs, index, selected);
                    ++compared;
                    if (actual == expected) continue;
                    FAIL() << "list " << code << " of " << n << ", index " << index << ", selected " << selected
                           << ": " << Show(actual) << " instead of " << Show(expected);
                }
            }
        }
    }
    EXPECT_GT(compared, 0);
}

// Found to overflow the stack when every link was one call: 20,000 prerequisites in one chain.
TEST(SelectionPropagation, ALongChainNeedsNoCallDepth) {
    constexpr std::size_t kLength = 20000;
    std::vector<Prerequisite> prereqs(kLength);
    for (std::size_t i = 0; i < kLength; ++i) {
        prereqs[i].Name = L"App" + std::to_wstring(i);
        // The first entry gets no parent here and is the root; every other one hangs from the
        // entry before it.
        if (i > 0) prereqs[i].ParentPrereq = L"App" + std::to_wstring(i - 1);
        prereqs[i].State = P;
    }
    struct Direction {
        const char* what;
        std::size_t start;
    } directions[] = {{"from the root down", 0}, {"from the last child up", kLength - 1}};
    for (const auto& direction : directions) {
        SCOPED_TRACE(direction.what);
        // Both directions share one list, and the count below equals kLength only if every entry
        // starts deselected.
        for (Prerequisite& prereq : prereqs) prereq.IsSelected = false;
        std::size_t changes = 0;
        PropagateSelection(prereqs, direction.start, true, [&](const Prerequisite&) { ++changes; });
        EXPECT_EQ(changes, kLength);
        // ASSERT stops at the first wrong flag instead of reporting up to 20,000 of them.
        for (const Prerequisite& prereq : prereqs) ASSERT_TRUE(prereq.IsSelected);
        // Deselecting the root takes the whole chain out again; each one logs once more.
        changes = 0;
        PropagateSelection(prereqs, 0, false, [&](const Prerequisite&) { ++changes; });
        EXPECT_EQ(changes, kLength);
        for (const Prerequisite& prereq : prereqs) ASSERT_FALSE(prereq.IsSelected);
    }
}
