// The iterative selection against the recursive rule on lists of up to 40 prerequisites with
// few names, so that duplicates, cycles and long propagations are common. States are the
// evaluated ones (0 to 4): the selection only ever runs after every prerequisite has been
// evaluated, and with an unevaluated state the recursive rule itself need not end.
#include "prereq/SelectionPropagation.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/unit/prereq/RecursiveSelection.h"

namespace {

struct Outcome {
    std::vector<bool> selected;
    std::vector<WString> changes;
    std::int32_t error = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const wchar_t* const names[] = {L"A", L"B", L"C", L"D", L"E", L"F"};
    const std::size_t count = input.Byte() % 40 + 1;
    std::vector<Prerequisite> iterative(count);
    for (Prerequisite& prereq : iterative) {
        const std::uint8_t name = input.Byte(), parent = input.Byte(), state = input.Byte();
        prereq.Name = names[name % 6];
        prereq.ParentPrereq = parent % 8 == 0 ? L"" : parent % 8 == 7 ? L"X" : names[parent % 8 - 1];
        prereq.State = static_cast<PrerequisiteState>(state % 5);
        prereq.IsSelected = state & 0x80;
    }
    std::vector<Prerequisite> recursive = iterative;
    // Several calls in a row, as the initial selection makes them, each starting from the
    // flags the one before left.
    for (std::size_t call = 0; call < 8 && input.Byte() != 0; ++call) {
        const std::uint8_t byte = input.Byte();
        const std::size_t index = byte % (count + 1);  // now and then one past the end
        const bool selected = byte & 0x80;
        Outcome a, b;
        try {
            PropagateSelection(iterative, index, selected, [&](const Prerequisite& p) { a.changes.push_back(p.Name); });
        } catch (const HResultException& e) {
            a.error = e.code();
        }
        try {
            RecursiveSetSelected(recursive, index, selected, b.changes);
        } catch (const HResultException& e) {
            b.error = e.code();
        }
        FUZZ_CHECK(a.error == b.error);
        FUZZ_CHECK(a.changes == b.changes);
        for (std::size_t i = 0; i < count; ++i) FUZZ_CHECK(iterative[i].IsSelected == recursive[i].IsSelected);
    }
    return 0;
}
