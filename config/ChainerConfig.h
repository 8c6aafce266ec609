#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/GeneralOptions.h"
#include "config/IniDocument.h"
#include "config/Prerequisite.h"

// Kinds of progress text. Kinds 4 and 5 exist but have no default text.
namespace progress_kind {
inline constexpr std::int32_t Searching = 0;
inline constexpr std::int32_t Downloading = 1;  // format with one %s, the prerequisite's name
inline constexpr std::int32_t Installing = 2;   // likewise
inline constexpr std::int32_t OpeningSite = 3;  // likewise
inline constexpr std::int32_t Count = 6;
}  // namespace progress_kind

// The loaded configuration and the answers derived from it. Only one thread works on it at a
// time, so nothing here is locked.
class ChainerConfig {
public:
    std::vector<Prerequisite> Prerequisites;
    GeneralOptions General;

    // The prerequisite at an index of the list; an index outside it throws E_BOUNDS.
    Prerequisite& PrerequisiteAt(std::size_t index);
    const Prerequisite& PrerequisiteAt(std::size_t index) const;

    // Option letters are case-sensitive; with both "q" and "b" the run is silent because
    // callers ask IsSilent first.
    bool IsSilent() const;
    bool IsBasicUi() const;

    // Worked out on the first call in the process and stored back into the field; every later
    // call, on this or any other object, returns that first answer. Ends with "\" (it is empty
    // only when the temporary folder is unknown and no product code is configured).
    WString ResolvedDownloadFolder();
    WString ResolvedExtractionFolder();

    // KeepFiles is "complete" or "prereqs".
    bool KeepsDownloadedFiles() const;

    // The stored text of a kind, loaded from the string resources on first use; empty for a
    // kind outside 0..5.
    WString ProgressText(std::int32_t kind);

private:
    std::array<WString, progress_kind::Count> progressTexts_;
};

// GeneralOptions first, then the prerequisites.
ChainerConfig LoadChainerConfig(const IniDocument& document);
