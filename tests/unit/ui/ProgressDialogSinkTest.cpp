// The progress dialog's sink on a real dialog 216: what each report does to the text, the
// bar and the taskbar button. The taskbar list under Wine accepts every call and shows nothing,
// so a recording one stands in for it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "install/InterbootContext.h"
#include "package/PackageExtractor.h"
#include "prereq/PrerequisiteEvaluation.h"
#include "res/resource.h"
#include "support/GuiSandbox.h"
#include "support/TestSupport.h"
#include "ui/ProgressDialog.h"
#include "ui/ProgressDialogSink.h"
#include "ui/TaskbarProgress.h"

namespace {

class RecordingTaskbar : public ITaskbarList3 {
public:
    std::vector<std::string> calls;
    std::vector<DWORD> threads;  // the caller of each call

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }
    HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND, ULONGLONG completed, ULONGLONG total) override {
        threads.push_back(GetCurrentThreadId());
        calls.push_back("value " + std::to_string(completed) + "/" + std::to_string(total));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND, TBPFLAG state) override {
        threads.push_back(GetCurrentThreadId());
        calls.push_back(state == TBPF_ERROR ? "error" : state == TBPF_NOPROGRESS ? "none" : "other");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return S_OK; }

private:
    ULONG references_ = 1;  // the test's own, on the stack
};

INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Records what the bar is told about its state and visibility: Wine's bar accepts the error
// state but neither keeps nor paints it, so the request itself is what can be seen here.
std::vector<std::string>* gBarEvents = nullptr;
WNDPROC gBarProc = nullptr;
LRESULT CALLBACK RecordingBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SHOWWINDOW && gBarEvents) gBarEvents->push_back(wParam ? "shown" : "hidden");
    if (message == PBM_SETSTATE && gBarEvents) gBarEvents->push_back(wParam == PBST_ERROR ? "error state" : "other state");
    return CallWindowProcW(gBarProc, window, message, wParam, lParam);
}

class ProgressDialogSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!InGuiSandbox()) GTEST_SKIP() << "windows are shown only in the GUI sandbox";
        dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PROGRESS), nullptr,
                                     PlainDialogProc, 0);
        ASSERT_NE(dialog_, nullptr) << GetLastError();
        taskbar_.AddRef();  // the TaskbarProgress adopts one reference
        progress_ = std::make_unique<TaskbarProgress>(ComPtr<ITaskbarList3>(&taskbar_));
        progress_->Attach(dialog_);
        session_ = std::make_unique<InstallSession>(config_, extractor_, store_);
        sink_ = std::make_unique<ProgressDialogSink>(*session_, *progress_, cancelled_);
        sink_->AttachWindow(dialog_);
        gBarEvents = &barEvents_;
        gBarProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(Bar(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingBarProc)));
        ShowWindow(dialog_, SW_SHOW);
    }
    void TearDown() override {
        gBarEvents = nullptr;
        sink_.reset();
        session_.reset();
        progress_.reset();
        if (dialog_) DestroyWindow(dialog_);
        store_.DeleteKey();
    }

    HWND Bar() const { return GetDlgItem(dialog_, IDC_PROGRESS_BAR); }
    std::wstring Text() const {
        wchar_t text[512] = L"";
        GetDlgItemTextW(dialog_, IDC_PROGRESS_TEXT, text, 512);
        return text;
    }
    int RangeHigh() const { return static_cast<int>(SendMessageW(Bar(), PBM_GETRANGE, FALSE, 0)); }
    int Position() const { return static_cast<int>(SendMessageW(Bar(), PBM_GETPOS, 0, 0)); }

    HWND dialog_ = nullptr;
    RecordingTaskbar taskbar_;
    std::vector<std::string> barEvents_;
    std::atomic<bool> cancelled_{false};
    ChainerConfig config_;
    PackageExtractor extractor_;
    InterbootContext store_{"ProgressDialogSinkTest"};
    std::unique_ptr<TaskbarProgress> progress_;
    std::unique_ptr<InstallSession> session_;
    std::unique_ptr<ProgressDialogSink> sink_;
};

}  // namespace

// One scale for the whole run: the downloads and then the installations move one bar, which
// shows the steps completed, so it never goes back when a phase starts and is full only once
// every phase is done.
TEST_F(ProgressDialogSinkTest, TheBarCoversTheWholeRunAndIsFullOnlyWhenTheWorkIsDone) {
    std::vector<int> positions;
    const auto note = [&] { positions.push_back(Position()); };
    sink_->PlanRun(4);
    EXPECT_EQ(RangeHigh(), 4);
    note();
    sink_->SetStepCount(2, 0);  // the downloads
    sink_->SetStatusText(L"Downloading One", StatusTextKind::Step, 0);
    note();
    sink_->SetStatusText(L"Downloading Two", StatusTextKind::Step, 0);
    note();
    sink_->SetStepCount(2, 0);  // the installations
    note();
    sink_->SetStatusText(L"Installing One", StatusTextKind::Step, 0);
    note();
    sink_->SetStatusText(L"Installing Two", StatusTextKind::Step, 0);
    note();
    EXPECT_EQ(RangeHigh(), 4);
    sink_->OnDone(0, 0);
    note();
    EXPECT_EQ(positions, (std::vector<int>{0, 0, 1, 2, 2, 3, 4}));
    EXPECT_EQ(taskbar_.calls,
              (std::vector<std::string>{"value 0/4", "value 1/4", "value 2/4", "value 3/4", "none"}));
}

// The bar counts in 16 bits; the taskbar button takes the whole total. A phase with more steps
// than the plan left (or no plan at all) widens the scale.
TEST_F(ProgressDialogSinkTest, TheScaleIsTheLow16BitsOfThePlanAndGrowsForAPhaseBeyondIt) {
    const struct {
        std::int64_t planned;
        std::int32_t phaseSteps;
        int barHigh;
        std::int64_t total;
    } cases[] = {{3, 3, 3, 3}, {70000, 2, 4464, 70000}, {65536, 1, 0, 65536}, {0, 0, 0, 0}, {0, 2, 2, 2}, {1, 3, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planned);
        sink_->PlanRun(c.planned);
        sink_->SetStepCount(c.phaseSteps, 0);
        EXPECT_EQ(RangeHigh(), c.barHigh);
        EXPECT_EQ(Position(), 0);
        EXPECT_EQ(sink_->total(), c.total);
        taskbar_.calls.clear();
        sink_->SetStatusText(L"Installing One", StatusTextKind::Step, 0);
        sink_->SetStatusText(L"Installing Two", StatusTextKind::Step, 0);
        EXPECT_EQ(sink_->stepCounter(), 1);
        EXPECT_EQ(taskbar_.calls, (std::vector<std::string>{"value 0/" + std::to_string(c.total),
                                                            "value 1/" + std::to_string(c.total)}));
    }
}

TEST_F(ProgressDialogSinkTest, OnlyTheStepTextOfKind9MovesTheBar) {
    sink_->PlanRun(4);
    sink_->SetStepCount(4, 0);
    SetDlgItemTextW(dialog_, IDC_PROGRESS_TEXT, L"Preparing...");
    for (std::int32_t kind : {0, 1, 2, 3, 5, 8, 10, -1}) {
        SCOPED_TRACE(kind);
        sink_->SetStatusText(L"Other kind", static_cast<StatusTextKind>(kind), 0);
        EXPECT_EQ(Text(), L"Preparing...");
        EXPECT_EQ(Position(), 0);
    }
    EXPECT_TRUE(taskbar_.calls.empty());
    sink_->SetStatusText(L"Installing One", StatusTextKind::Step, 0);
    sink_->SetStatusText(L"Installing Two", StatusTextKind::Step, 0);
    sink_->SetStatusText(L"Installing Three", StatusTextKind::Step, 0);
    EXPECT_EQ(Text(), L"Installing Three");
    EXPECT_EQ(Position(), 2);
    EXPECT_EQ(taskbar_.calls, (std::vector<std::string>{"value 0/4", "value 1/4", "value 2/4"}));
    // Reports the dialog ignores.
    sink_->OnTransferStart(1, 100, L"C:\\x");
    sink_->OnProgress(50);
    sink_->OnDone(1, 0);
    EXPECT_EQ(Position(), 2);
    EXPECT_FALSE(sink_->IsPaused());
}

// The error state: the text (when given), the red bar after a visible blink, the taskbar
// button in error, and the code handed back.
TEST_F(ProgressDialogSinkTest, OnErrorShowsTheErrorStateAndAnswersTheCode) {
    sink_->SetStepCount(2, 0);
    sink_->SetStatusText(L"Installing One", StatusTextKind::Step, 0);
    taskbar_.calls.clear();
    EXPECT_EQ(sink_->OnError(L"One", 0xE0000024, 0), static_cast<std::int32_t>(0xE0000024));
    EXPECT_EQ(Text(), L"One");
    EXPECT_TRUE(IsWindowVisible(Bar()));
    EXPECT_EQ(barEvents_, (std::vector<std::string>{"error state", "hidden", "shown"}));
    EXPECT_EQ(taskbar_.calls, std::vector<std::string>{"error"});
    // Without a text the last one stays.
    EXPECT_EQ(sink_->OnError(nullptr, 12029, 0), 12029);
    EXPECT_EQ(Text(), L"One");
}

TEST_F(ProgressDialogSinkTest, TheCancelAnswerIsTheDialogsFlag) {
    EXPECT_FALSE(sink_->IsCancelRequested());
    cancelled_ = true;
    EXPECT_TRUE(sink_->IsCancelRequested());
}

// All phases done: the taskbar button is cleared and the dialog is asked to end with the
// final check's answer. A mandatory prerequisite still selected fails it.
TEST_F(ProgressDialogSinkTest, OnDoneOfKind0RunsTheFinalCheckAndEndsTheDialogWithItsAnswer) {
    const struct {
        const char* name;
        const wchar_t* options;
        WPARAM result;
    } cases[] = {{"no mandatory prerequisite missing", L"", 1}, {"a mandatory prerequisite missing", L"m", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config_.Prerequisites.clear();
        Prerequisite prereq;
        prereq.Name = L"Missing";
        prereq.Options = c.options;
        prereq.Location = L"missing.exe";
        // A search that never finds anything keeps it selected through the re-evaluation.
        PrereqSearch search;
        search.SearchType = 2;
        search.SearchString = L"HKCU\\Software\\VandrelTests\\NeverThere\\Version";
        search.VerMin = L"1.0";
        prereq.Searches.push_back(search);
        prereq.State = PrerequisiteState::FromPackage;
        prereq.IsSelected = true;
        config_.Prerequisites.push_back(prereq);
        taskbar_.calls.clear();
        sink_->OnDone(0, 0);
        EXPECT_EQ(taskbar_.calls, std::vector<std::string>{"none"});
        MSG message;
        ASSERT_TRUE(PeekMessageW(&message, dialog_, kEndProgressDialogMessage, kEndProgressDialogMessage, PM_REMOVE));
        EXPECT_EQ(message.wParam, c.result);
    }
}

// The taskbar list belongs to the apartment of the thread that made it: the worker's reports
// (here the clearing when every phase is done) reach it on the dialog's thread.
TEST(ProgressDialogTaskbarTest, TheTaskbarIsCalledOnlyOnTheThreadThatMadeIt) {
    if (!InGuiSandbox()) GTEST_SKIP() << "windows are shown only in the GUI sandbox";
    ChainerConfig config;
    PackageExtractor extractor;
    InterbootContext store{"ProgressDialogTaskbarTest"};
    InstallSession session(config, extractor, store);
    RecordingTaskbar taskbar;
    taskbar.AddRef();  // the dialog's TaskbarProgress adopts one reference
    const WString title = L"Taskbar thread test";
    {
        ProgressDialog dialog(session, title, ComPtr<ITaskbarList3>(&taskbar));
        EXPECT_EQ(dialog.Run(), ProgressDialogResult::CheckPassed);
        dialog.WaitForWorker();
        dialog.ReleaseTaskbar();
    }
    store.DeleteKey();
    ASSERT_FALSE(taskbar.threads.empty());
    // The worker's clearing, then the release's.
    EXPECT_EQ(taskbar.calls, (std::vector<std::string>{"none", "none"}));
    for (DWORD thread : taskbar.threads) EXPECT_EQ(thread, GetCurrentThreadId());
}
