// A held file can be read by others and neither changed nor removed by another process until
// it is let go; a file someone is writing cannot be held at all.
#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <string>

#include "support/TestSupport.h"
#include "sys/FileHold.h"

namespace {

// Runs a command through another process, as a program of the same user would.
void RunCommand(const std::wstring& command) {
    std::wstring line = L"cmd.exe /c " + command;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &process))
        << GetLastError();
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

}  // namespace

TEST(FileHold, NoOtherProcessChangesOrRemovesTheFileUntilItIsLetGo) {
    test::TempFolder folder(L"hold");
    const std::wstring file = folder / L"setup.exe";
    const std::wstring moved = folder / L"moved.exe";
    const std::wstring other = folder / L"other.exe";
    const struct {
        const char* name;
        std::wstring command;
    } cases[] = {
        {"overwrite", L"echo swapped>" + Quoted(file)},
        {"append", L"echo swapped>>" + Quoted(file)},
        {"delete", L"del /f /q " + Quoted(file)},
        {"rename away", L"move /y " + Quoted(file) + L" " + Quoted(moved)},
        {"replace by another file", L"move /y " + Quoted(other) + L" " + Quoted(file)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteBytes(file, "checked");
        test::WriteBytes(other, "swapped");
        DeleteFileW(moved.c_str());
        FileHold hold = FileHold::Take(file);
        ASSERT_TRUE(hold.held()) << GetLastError();
        RunCommand(c.command);
        EXPECT_EQ(test::ReadBytes(file), "checked");
        EXPECT_FALSE(test::Exists(moved));
        // The same command succeeds once the file is let go: the refusal was the hold's.
        hold.Release();
        RunCommand(c.command);
        EXPECT_NE(test::ReadBytes(file), "checked");
    }
}

TEST(FileHold, ReadersShareItAndItsSizeIsAll64Bits) {
    test::TempFolder folder(L"hold");
    const std::wstring file = folder / L"big.bin";
    test::WriteBytes(file, "");
    {
        // A sparse tail past 4 GiB: the low 32 bits alone would say 5.
        HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(writer, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end;
        end.QuadPart = 0x100000005LL;
        DWORD returned = 0;
        DeviceIoControl(writer, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        EXPECT_TRUE(SetFilePointerEx(writer, end, nullptr, FILE_BEGIN) && SetEndOfFile(writer));
        CloseHandle(writer);
    }
    FileHold hold = FileHold::Take(file);
    ASSERT_TRUE(hold.held());
    std::uint64_t size = 0;
    ASSERT_TRUE(hold.Size(&size));
    EXPECT_EQ(size, 0x100000005ULL);
    // What an installer or a digest does: open it again for reading.
    HANDLE reader = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    hold.Release();
    EXPECT_FALSE(hold.Size(&size));
    DeleteFileW(file.c_str());
}

// A writer that is already at work cannot be shut out, so the file is not held.
TEST(FileHold, AFileOpenForWritingOrMissingIsNotHeld) {
    test::TempFolder folder(L"hold");
    const std::wstring file = folder / L"setup.exe";
    test::WriteBytes(file, "checked");
    HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FileHold::Take(file).held());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(writer);
    EXPECT_TRUE(FileHold::Take(file).held());
    EXPECT_FALSE(FileHold::Take(folder / L"absent.exe").held());
}

// The folder above a held file can be renamed (Wine allows it) and another file put at the
// same path: only the file itself answers for the hold.
TEST(FileHold, ThePathLeadsToTheHeldFileOnlyWhileItIsThatFile) {
    test::TempFolder folder(L"hold");
    const std::wstring sub = folder / L"sub";
    const std::wstring file = sub + L"\\setup.exe";
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    test::WriteBytes(file, "checked");
    FileHold hold = FileHold::Take(file);
    ASSERT_TRUE(hold.held());
    EXPECT_TRUE(hold.IsAt(file));
    EXPECT_FALSE(hold.IsAt(folder / L"absent.exe"));
    EXPECT_FALSE(hold.IsAt(sub)) << "a folder is no file";
    if (!MoveFileW(sub.c_str(), (sub + L".moved").c_str())) GTEST_SKIP() << "the folder of a held file stays put";
    EXPECT_FALSE(hold.IsAt(file));
    EXPECT_TRUE(hold.IsAt(sub + L".moved\\setup.exe"));
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    test::WriteBytes(file, "checked");
    EXPECT_FALSE(hold.IsAt(file)) << "same path, same bytes, another file";
    hold.Release();
    EXPECT_FALSE(hold.IsAt(sub + L".moved\\setup.exe"));
}
