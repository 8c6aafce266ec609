// The path text operations on any text.
#include "sys/Path.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const WString path = input.Rest();

    const WString extended = ToExtendedPath(path);
    FUZZ_CHECK(ToExtendedPath(extended) == extended);
    if (!HasExtendedPrefix(path)) FUZZ_CHECK(FromExtendedPath(extended) == path);
    FromExtendedPath(path);

    const std::vector<WString> components = SplitPathComponents(path);
    FUZZ_CHECK(!components.empty());
    const WString normalized = NormalizePath(path);
    FUZZ_CHECK(normalized.size() <= path.size());
    NormalizePath(normalized);

    const WString folder = FolderOf(path);
    const WString name = FileNameOf(path);
    // The folder ends at the last backslash or slash; the separator itself belongs to neither.
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == WString::npos) {
        FUZZ_CHECK(folder.empty() && name == path);
    } else {
        FUZZ_CHECK(folder + path[separator] + name == path);
    }
    WString withBackslash = path;
    EnsureTrailingBackslash(withBackslash);
    FUZZ_CHECK(path.empty() ? withBackslash.empty() : withBackslash.back() == L'\\');
    HasExtension(path, L"msi");
    // Only the last "." of the file name and what follows it go.
    const WString stem = WithoutExtension(path);
    FUZZ_CHECK(path.compare(0, stem.size(), stem) == 0);
    if (stem.size() < path.size())
        FUZZ_CHECK(path[stem.size()] == L'.' && path.find_first_of(L".\\", stem.size() + 1) == WString::npos);
    (void)IsFullPath(path);
    (void)NamesDriveOrNetwork(path);
    WString slashes = path;
    ReplaceSlashesWithBackslashes(slashes);
    FUZZ_CHECK(slashes.size() == path.size() && slashes.find(L'/') == WString::npos);
    return 0;
}
