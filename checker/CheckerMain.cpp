// The process around RunCheckerCommand: arguments in, UTF-8 bytes out, the exit code.
#include <string>
#include <vector>

#include "checker/CheckerCommand.h"

#ifdef _WIN32
#include <windows.h>

#include "checker/Utf8.h"

namespace {

// Raw bytes, so that pipes receive exactly the UTF-8 that a Linux build prints.
void Write(DWORD which, const std::string& bytes) {
    HANDLE handle = ::GetStdHandle(which);
    DWORD written = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && !bytes.empty())
        ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    ::SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(ToUtf8(argv[i]));
    std::string out;
    std::string err;
    const int code = RunCheckerCommand(arguments, out, err);
    Write(STD_OUTPUT_HANDLE, out);
    Write(STD_ERROR_HANDLE, err);
    return code;
}

#else
#include <cstdio>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string out;
    std::string err;
    const int code = RunCheckerCommand(arguments, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return code;
}
#endif
