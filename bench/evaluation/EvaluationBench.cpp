// In-process timings of the evaluation: InitialSelection over generated configurations against
// the bare registry calls that its searches boil down to. Prints "name=milliseconds" lines,
// each the median of the rounds, so that the caller can form ratios from one run.
//   EvaluationBench evaluation <count> <rounds>
//   EvaluationBench logging <count> <rounds> <log path>
//   EvaluationBench scale <flat|chain> <small> <large> <rounds>
// For whole-process runs of chainer.exe: the keys and the configuration file of a package.
//   EvaluationBench keys <count> | unkeys | ini <count> <ini path> [log file]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "config/ChainerConfig.h"
#include "config/IniDocument.h"
#include "platform/diagnostics/Logger.h"
#include "prereq/PrerequisiteEvaluation.h"

namespace {

constexpr wchar_t kBenchKey[] = L"Software\\ChainerBench";
constexpr int kSearchesPerPrereq = 3;

double NowMs() {
    static const double ticksPerMs = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / ticksPerMs;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::wstring SubkeyOf(int prereq, int search) {
    return std::wstring(kBenchKey) + L"\\P" + std::to_wstring(prereq) + L"\\S" + std::to_wstring(search);
}

// Search 3 of an odd prerequisite (of every one in a chain) finds nothing, so that those
// prerequisites must be installed and get selected; every search still runs.
bool KeyPresent(int prereq, int search, bool chain) {
    return search < kSearchesPerPrereq - 1 || (!chain && prereq % 2 == 0);
}

// Volatile keys are never written to the registry files: a Wine server that saves a registry
// grown by tens of thousands of keys stalls every registry call meanwhile, for seconds.
void CreateKeys(int count, bool chain) {
    for (int i = 0; i < count; ++i)
        for (int s = 0; s < kSearchesPerPrereq; ++s) {
            if (!KeyPresent(i, s, chain)) continue;
            HKEY key = nullptr;
            if (::RegCreateKeyExW(HKEY_CURRENT_USER, SubkeyOf(i, s).c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE, nullptr, &key,
                                  nullptr) == ERROR_SUCCESS)
                ::RegCloseKey(key);
        }
}

void DeleteKeys() { ::RegDeleteTreeW(HKEY_CURRENT_USER, kBenchKey); }

std::wstring PrereqName(int i) { return L"Bench prerequisite " + std::to_wstring(i); }

// chain: every prerequisite names the one before it as its ParentPrereq.
std::wstring ConfigurationText(int count, bool chain, const std::wstring& logFile = std::wstring()) {
    std::wstring text = L"[GeneralOptions]\r\nOptions=q\r\n";
    if (!logFile.empty()) text += L"[PREREQ_CHAINER]\r\nLogFile=" + logFile + L"\r\n";
    text += L"[PREREQUISITES]\r\n";
    for (int i = 0; i < count; ++i) text += L"App" + std::to_wstring(i + 1) + L"=" + PrereqName(i) + L"\r\n";
    for (int i = 0; i < count; ++i) {
        text += L"[App" + std::to_wstring(i + 1) + L"]\r\nSetupFile=bench" + std::to_wstring(i) + L".exe\r\n";
        text += L"NoUiCommandLine=/quiet\r\nRetValPropName=BENCH_" + std::to_wstring(i) + L"\r\n";
        if (chain && i > 0) text += L"ParentPrereq=" + PrereqName(i - 1) + L"\r\n";
        for (int s = 0; s < kSearchesPerPrereq; ++s) {
            std::wstring n = std::to_wstring(s + 1);
            text += L"SearchType" + n + L"=5\r\nSearchString" + n + L"=HKCU\\" + SubkeyOf(i, s) + L"\r\n";
        }
    }
    return text;
}

ChainerConfig LoadConfiguration(const std::wstring& text) {
    IniDocument document;
    document.Parse(text);
    return LoadChainerConfig(document);
}

double TimeSelection(const ChainerConfig& loaded) {
    ChainerConfig config = loaded;  // fresh run-time state for every round
    double start = NowMs();
    InitialSelection(config);
    return NowMs() - start;
}

// What the searches amount to: one open and one close per search, nothing else.
double TimeBareCalls(const std::vector<std::wstring>& subkeys) {
    double start = NowMs();
    for (const std::wstring& subkey : subkeys) {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) ::RegCloseKey(key);
    }
    return NowMs() - start;
}

std::vector<std::wstring> AllSubkeys(int count) {
    std::vector<std::wstring> subkeys;
    for (int i = 0; i < count; ++i)
        for (int s = 0; s < kSearchesPerPrereq; ++s) subkeys.push_back(SubkeyOf(i, s));
    return subkeys;
}

int Evaluation(int count, int rounds) {
    CreateKeys(count, false);
    const ChainerConfig loaded = LoadConfiguration(ConfigurationText(count, false));
    const std::vector<std::wstring> subkeys = AllSubkeys(count);
    TimeSelection(loaded);  // first-use costs (system facts, caches) stay out of the figures
    TimeBareCalls(subkeys);
    std::vector<double> chainer, bare;
    for (int r = 0; r < rounds; ++r) {
        chainer.push_back(TimeSelection(loaded));
        bare.push_back(TimeBareCalls(subkeys));
    }
    DeleteKeys();
    std::printf("chainer_ms=%.3f\nreference_ms=%.3f\n", Median(chainer), Median(bare));
    return 0;
}

int Logging(int count, int rounds, const wchar_t* logPath) {
    CreateKeys(count, false);
    const ChainerConfig loaded = LoadConfiguration(ConfigurationText(count, false));
    Logger::SetLogFile(logPath);
    LoggingEnabled = true;
    Logger::WriteLine(L"Benchmark of the log");  // opens the file and writes the header
    TimeSelection(loaded);
    std::vector<double> on, off;
    for (int r = 0; r < rounds; ++r) {
        LoggingEnabled = true;
        on.push_back(TimeSelection(loaded));
        LoggingEnabled = false;
        off.push_back(TimeSelection(loaded));
    }
    DeleteKeys();
    std::printf("chainer_ms=%.3f\nreference_ms=%.3f\n", Median(on), Median(off));
    return 0;
}

// Reading the configuration is part of what grows with the list, so it is inside the figure.
struct Phases {
    std::vector<double> parse, load, select, total;
};

void TimeLoadAndSelection(const std::wstring& text, Phases& phases) {
    double start = NowMs();
    IniDocument document;
    document.Parse(text);
    double parsed = NowMs();
    ChainerConfig config = LoadChainerConfig(document);
    double loaded = NowMs();
    InitialSelection(config);
    double selected = NowMs();
    phases.parse.push_back(parsed - start);
    phases.load.push_back(loaded - parsed);
    phases.select.push_back(selected - loaded);
    phases.total.push_back(selected - start);
}

void PrintPhases(const char* name, const Phases& phases) {
    std::printf("%s_parse_ms=%.3f\n%s_load_ms=%.3f\n%s_select_ms=%.3f\n", name, Median(phases.parse), name,
                Median(phases.load), name, Median(phases.select));
}

int Scale(bool chain, int small, int large, int rounds) {
    CreateKeys(large, chain);
    const std::wstring smallText = ConfigurationText(small, chain);
    const std::wstring largeText = ConfigurationText(large, chain);
    Phases warmUp, smallTimes, largeTimes;
    TimeLoadAndSelection(smallText, warmUp);
    for (int r = 0; r < rounds; ++r) {
        TimeLoadAndSelection(largeText, largeTimes);
        TimeLoadAndSelection(smallText, smallTimes);
    }
    DeleteKeys();
    std::printf("chainer_ms=%.3f\nreference_ms=%.3f\n", Median(largeTimes.total), Median(smallTimes.total));
    PrintPhases("large", largeTimes);
    PrintPhases("small", smallTimes);
    return 0;
}

// UTF-16LE with its mark, as the chainer reads it. Every prerequisite is found, so that a run
// evaluates them all and installs nothing.
int WriteIni(int count, const wchar_t* path, const std::wstring& logFile) {
    std::wstring text = L"\xFEFF" + ConfigurationText(count, false, logFile);
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    BOOL ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    ::CloseHandle(file);
    return ok ? 0 : 1;
}

// Every search of every prerequisite finds its key.
void CreateAllKeys(int count) {
    for (int i = 0; i < count; ++i)
        for (int s = 0; s < kSearchesPerPrereq; ++s) {
            HKEY key = nullptr;
            if (::RegCreateKeyExW(HKEY_CURRENT_USER, SubkeyOf(i, s).c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE, nullptr, &key,
                                  nullptr) == ERROR_SUCCESS)
                ::RegCloseKey(key);
        }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> args(argv + 1, argv + argc);
    if ((args.size() == 3 || args.size() == 4) && args[0] == L"ini")
        return WriteIni(std::stoi(args[1]), args[2].c_str(), args.size() == 4 ? args[3] : std::wstring());
    DeleteKeys();  // a run that was killed may have left its keys
    if (args.size() == 1 && args[0] == L"unkeys") return 0;
    if (args.size() == 2 && args[0] == L"keys") {
        CreateAllKeys(std::stoi(args[1]));
        return 0;
    }
    if (args.size() == 3 && args[0] == L"evaluation") return Evaluation(std::stoi(args[1]), std::stoi(args[2]));
    if (args.size() == 4 && args[0] == L"logging")
        return Logging(std::stoi(args[1]), std::stoi(args[2]), args[3].c_str());
    if (args.size() == 5 && args[0] == L"scale")
        return Scale(args[1] == L"chain", std::stoi(args[2]), std::stoi(args[3]), std::stoi(args[4]));
    std::fprintf(stderr, "usage: EvaluationBench evaluation|logging|scale ...\n");
    return 2;
}
