// The background-task contract, with a trivial job: the window appears only
// when needed, cancel stops the job, a failure's text is shown after the worker
// ended, and every variant ends its window as it should.

#include "ui/ProgressWindow.h"
#include "base/Errors.h"
#include "ui/Messages.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace rovik {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Dialog templates of the test program; 901 is the variant whose window ignores cancel.
constexpr int CancellableTemplate = 900;
constexpr int UninterruptibleTemplate = 901;
constexpr int TestBarId = 1161; // the bar of templates 900 and 901
constexpr const wchar_t* CancellableCaption = L"Тестовая работа";
constexpr const wchar_t* UninterruptibleCaption = L"Непрерываемая работа";
// The control the tests look up to tell a message box apart from the progress window, since both
// are dialogs of class "#32770".
constexpr int MessageBoxTextId = 0xFFFF;

// A job of steps of a fixed length; it can start at a given percentage, run
// until cancelled, fail at its end, and clean up slowly after a cancel.
struct JobPlan {
    // untilCancelled makes the loop ignore steps; cleanup is slept after a cancel, before Work
    // returns.
    int steps = 1;
    std::chrono::milliseconds step = 10ms;
    std::int32_t startPercent = 0;
    bool untilCancelled = false;
    bool fail = false;
    std::chrono::milliseconds cleanup = 0ms;
};

// The counters are atomic because the worker, the modal loop and the helper threads all read or
// write them.
class TestJob : public ProgressWindow {
public:
    TestJob(JobPlan plan, Variant variant, int templateId = CancellableTemplate)
        : ProgressWindow(templateId, variant, TestBarId), plan_(plan) {}
    // StopWorker here keeps the worker from running on after plan_ and the counters it writes are
    // gone; the Resident cancel test depends on it.
    ~TestJob() override { StopWorker(); }

    void Start() { StartWorker(); }

    std::atomic<int> windowsShown{0};
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> cleanedUp{false};
    std::atomic<bool> workEnded{false};
    std::atomic<int> endedCalls{0};
    // Set by a test that must see the cleanup after the job object itself was destroyed.
    std::atomic<bool>* cleanedElsewhere = nullptr;

protected:
    // Counts dialog creations, so a WhenNeeded job that never showed its window leaves this at 0.
    bool OnInitDialog() override {
        ++windowsShown;
        return ProgressWindow::OnInitDialog();
    }
    void OnWorkerEnded() override { ++endedCalls; }

    // Progress is reported in percent: with startPercent 60 and one step, done goes from 60 to 60
    // + 40 * 1 / 1 = 100; with four steps from 0 it goes 25, 50, 75, 100. The 10 s deadline ends a
    // job nobody cancels, so a broken test fails instead of hanging.
    bool Work() override {
        Progress& progress = JobProgress();
        progress.SetTotal(100);
        progress.SetDone(static_cast<std::uint64_t>(plan_.startPercent));
        auto deadline = Clock::now() + 10s;
        for (int i = 0; plan_.untilCancelled || i < plan_.steps; ++i) {
            if (CancelRequested() || Clock::now() > deadline) {
                // False when the deadline, not a cancel, ended the loop.
                sawCancel = CancelRequested();
                std::this_thread::sleep_for(plan_.cleanup);
                cleanedUp = true;
                if (cleanedElsewhere) {
                    *cleanedElsewhere = true;
                }
                workEnded = true;
                return false;
            }
            std::this_thread::sleep_for(plan_.step);
            if (!plan_.untilCancelled) {
                progress.SetDone(static_cast<std::uint64_t>(
                    plan_.startPercent + (100 - plan_.startPercent) * (i + 1) / plan_.steps));
            }
        }
        // Set before the throw, so the failure test can tell whether the message box came after
        // the worker ended.
        workEnded = true;
        if (plan_.fail) {
            throw TextException(L"Тестовая ошибка");
        }
        return true;
    }

private:
    JobPlan plan_;
};

// Polls every 10 ms for a visible dialog with this caption and gives null after limit.
HWND WaitForDialog(const wchar_t* caption, std::chrono::milliseconds limit = 5s) {
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        HWND window = FindWindowW(L"#32770", caption);
        if (window && IsWindowVisible(window)) {
            return window;
        }
        std::this_thread::sleep_for(10ms);
    }
    return nullptr;
}

// Text longer than 511 characters is cut off.
std::wstring TextOf(HWND window) {
    wchar_t buffer[512] = L"";
    GetWindowTextW(window, buffer, 512);
    return buffer;
}

// Runs action on a helper thread while the test thread sits in a modal loop.
class Helper {
public:
    // The thread starts at once and the destructor joins it, so each action ends on a deadline of
    // its own rather than blocking the test forever.
    explicit Helper(std::function<void()> action) : thread_(std::move(action)) {}
    ~Helper() { thread_.join(); }

private:
    std::thread thread_;
};

TEST(ProgressWindow, QuickJobFinishesWithoutAWindow) {
    TestJob job({.steps = 2, .step = 10ms}, ProgressWindow::Variant::WhenNeeded);
    EXPECT_TRUE(job.Run(nullptr));
    EXPECT_EQ(job.windowsShown, 0);
    EXPECT_TRUE(job.Done());
}

// The single step takes 600 ms, beyond the grace period per the test's name, but the job already
// stands at 60 %, so no window is expected.
TEST(ProgressWindow, JobPastHalfAfterTheGracePeriodFinishesWithoutAWindow) {
    TestJob job({.steps = 1, .step = 600ms, .startPercent = 60},
                ProgressWindow::Variant::WhenNeeded);
    auto start = Clock::now();
    EXPECT_TRUE(job.Run(nullptr));
    EXPECT_GE(Clock::now() - start, 600ms);
    EXPECT_EQ(job.windowsShown, 0);
}

// A cancel is not a failure: Run gives false, Done stays false and no error text is kept.
TEST(ProgressWindow, SlowJobShowsTheWindowAndCancelStopsIt) {
    TestJob job({.step = 20ms, .untilCancelled = true}, ProgressWindow::Variant::WhenNeeded);
    std::atomic<bool> found{false};
    Helper helper([&] {
        HWND window = WaitForDialog(CancellableCaption);
        found = window != nullptr;
        if (window) {
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        }
    });
    EXPECT_FALSE(job.Run(nullptr));
    EXPECT_TRUE(found);
    EXPECT_EQ(job.windowsShown, 1);
    EXPECT_TRUE(job.sawCancel);
    EXPECT_FALSE(job.Done());
    EXPECT_TRUE(job.ErrorText().empty());
}

TEST(ProgressWindow, FailureTextIsShownAfterTheWorkerEnded) {
    // Four 150 ms steps last long enough for the window to appear before the job throws.
    TestJob job({.steps = 4, .step = 150ms, .fail = true}, ProgressWindow::Variant::WhenNeeded);
    std::wstring boxText;
    std::wstring boxCaption;
    std::atomic<bool> workerEndedFirst{false};
    Helper helper([&] {
        auto deadline = Clock::now() + 10s;
        while (Clock::now() < deadline) {
            HWND box = FindWindowW(L"#32770", ProgramTitle().c_str());
            if (box && GetDlgItem(box, MessageBoxTextId)) {
                // Captured the moment the box is found, to show the box waited for the worker.
                workerEndedFirst = job.workEnded.load();
                boxText = TextOf(GetDlgItem(box, MessageBoxTextId));
                boxCaption = TextOf(box);
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
    });
    EXPECT_FALSE(job.Run(nullptr));
    EXPECT_EQ(job.windowsShown, 1);
    EXPECT_TRUE(workerEndedFirst);
    EXPECT_EQ(boxText, L"Тестовая ошибка");
    // The box's caption is ProgramTitle(), which in this test program is "test_ui".
    EXPECT_EQ(boxCaption, L"test_ui");
    EXPECT_EQ(job.ErrorText(), L"Тестовая ошибка");
}

TEST(ProgressWindow, WindowFirstCancelWaitsForTheWorkersCleanup) {
    // The helper waits 100 ms so the worker is surely running; since cleanedUp is read right after
    // DoModal, a true value shows the window waited through the 300 ms cleanup.
    TestJob job({.step = 20ms, .untilCancelled = true, .cleanup = 300ms},
                ProgressWindow::Variant::WindowFirst);
    Helper helper([&] {
        if (HWND window = WaitForDialog(CancellableCaption)) {
            std::this_thread::sleep_for(100ms);
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        }
    });
    EXPECT_EQ(job.DoModal(nullptr), IDCANCEL);
    EXPECT_TRUE(job.cleanedUp);
    EXPECT_TRUE(job.sawCancel);
}

TEST(ProgressWindow, WindowFirstEndsWithOkAfterSuccessAndAfterFailure) {
    TestJob good({.steps = 3, .step = 50ms}, ProgressWindow::Variant::WindowFirst);
    // WindowFirst ends with IDOK after success and also after a failure once its box is dismissed.
    EXPECT_EQ(good.DoModal(nullptr), IDOK);
    EXPECT_TRUE(good.Done());

    TestJob bad({.steps = 2, .step = 50ms, .fail = true}, ProgressWindow::Variant::WindowFirst);
    Helper helper([&] {
        auto deadline = Clock::now() + 10s;
        while (Clock::now() < deadline) {
            HWND box = FindWindowW(L"#32770", ProgramTitle().c_str());
            if (box && GetDlgItem(box, MessageBoxTextId)) {
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
    });
    EXPECT_EQ(bad.DoModal(nullptr), IDOK);
    EXPECT_FALSE(bad.Done());
    EXPECT_EQ(bad.ErrorText(), L"Тестовая ошибка");
}

TEST(ProgressWindow, UninterruptibleIgnoresCancel) {
    // Six 100 ms steps give the helper time to post both cancel and close while the job still
    // runs.
    TestJob job({.steps = 6, .step = 100ms}, ProgressWindow::Variant::Uninterruptible,
                UninterruptibleTemplate);
    Helper helper([&] {
        if (HWND window = WaitForDialog(UninterruptibleCaption)) {
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
    });
    EXPECT_TRUE(job.Run(nullptr));
    EXPECT_FALSE(job.sawCancel);
    EXPECT_EQ(job.windowsShown, 1);
}

// Resident: Start runs the worker before DoModal opens the window.
TEST(ProgressWindow, ResidentWindowStaysOpenWithItsResults) {
    TestJob job({.steps = 3, .step = 50ms}, ProgressWindow::Variant::Resident);
    job.Start();
    std::atomic<int> endedWhileOpen{0};
    Helper helper([&] {
        HWND window = WaitForDialog(CancellableCaption);
        auto deadline = Clock::now() + 5s;
        while (window && job.endedCalls == 0 && Clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        std::this_thread::sleep_for(200ms);
        // 1 means OnWorkerEnded ran once and the window was still open 200 ms later; -1 means it
        // closed.
        endedWhileOpen = IsWindow(window) ? job.endedCalls.load() : -1;
        if (window) {
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        }
    });
    EXPECT_EQ(job.DoModal(nullptr), IDCANCEL);
    EXPECT_EQ(endedWhileOpen, 1);
    EXPECT_TRUE(job.Done());
}

TEST(ProgressWindow, ResidentCancelClosesAtOnceAndTheDestructorStopsTheWorker) {
    std::atomic<bool> cleaned{false};
    // The optional lets the test destroy the job at a point of its choosing.
    std::optional<TestJob> job;
    job.emplace(JobPlan{.step = 20ms, .untilCancelled = true, .cleanup = 100ms},
                ProgressWindow::Variant::Resident);
    job->cleanedElsewhere = &cleaned;
    job->Start();
    {
        Helper helper([&] {
            if (HWND window = WaitForDialog(CancellableCaption)) {
                PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            }
        });
        EXPECT_EQ(job->DoModal(nullptr), IDCANCEL);
    }
    // With 100 ms of cleanup still pending, cleaned is false right after DoModal; reset runs the
    // destructor, whose StopWorker waits for the cleanup.
    EXPECT_FALSE(cleaned); // the window closed without waiting
    job.reset();
    EXPECT_TRUE(cleaned);
}

// A job that counts to a fixed point and stays there until cancelled.
class CountedJob : public ProgressWindow {
public:
    // A WindowFirst job that holds a fixed done and total until cancelled or 10 s pass.
    CountedJob(int templateId, int barId, std::uint64_t done, std::uint64_t total)
        : ProgressWindow(templateId, Variant::WindowFirst, barId), done_(done), total_(total) {}
    ~CountedJob() override { StopWorker(); }

protected:
    bool Work() override {
        JobProgress().SetTotal(total_);
        JobProgress().SetDone(done_);
        auto deadline = Clock::now() + 10s;
        while (!CancelRequested() && Clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

private:
    std::uint64_t done_;
    std::uint64_t total_;
};

// Waits until the bar shows expected (or a few seconds passed) and tells what it shows.
int BarPositionOnceSettled(HWND bar, int expected) {
    auto deadline = Clock::now() + 3s;
    int position = -1;
    while (Clock::now() < deadline) {
        position = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
        if (position == expected) {
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    return position;
}

TEST(ProgressWindow, TheCallersBarShowsTheJobsCount) {
    struct Case {
        int templateId;
        const wchar_t* caption;
        int barId;
        std::uint64_t done;
        std::uint64_t total;
        int expected;
    };
    // 3 of 8 is 37.5 %, shown as 37; 6e9 of 8e9 needs more than 32 bits and gives 75. The second
    // case uses template 910 with bar 1196, so the bar id given to the constructor is the one
    // driven.
    const Case cases[] = {
        {CancellableTemplate, CancellableCaption, TestBarId, 3, 8, 37},
        {910, L"Другая полоса", 1196, 6'000'000'000ULL, 8'000'000'000ULL, 75},
    };
    for (const Case& c : cases) {
        CountedJob job(c.templateId, c.barId, c.done, c.total);
        int shown = -1;
        Helper helper([&] {
            if (HWND window = WaitForDialog(c.caption)) {
                shown = BarPositionOnceSettled(GetDlgItem(window, c.barId), c.expected);
                PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            }
        });
        EXPECT_EQ(job.DoModal(nullptr), IDCANCEL) << c.barId;
        EXPECT_EQ(shown, c.expected) << c.barId;
    }
}

// With a total of 0 the window leaves the bar alone, so the 42 the helper set by hand must still
// be there.
TEST(ProgressWindow, WindowFirstLeavesTheBarAloneWhileTheTotalIsZero) {
    CountedJob job(CancellableTemplate, TestBarId, 5, 0);
    int shown = -1;
    Helper helper([&] {
        if (HWND window = WaitForDialog(CancellableCaption)) {
            HWND bar = GetDlgItem(window, TestBarId);
            SendMessageW(bar, PBM_SETPOS, 42, 0);
            // A few of the window's 100 ms ticks.
            std::this_thread::sleep_for(400ms);
            shown = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        }
    });
    EXPECT_EQ(job.DoModal(nullptr), IDCANCEL);
    EXPECT_EQ(shown, 42);
}

TEST(WorkerThread, JoinClosesTheHandleOnce) {
    WorkerThread worker;
    // Static because the captureless lambda passed as a thread function cannot capture a local.
    static std::atomic<int> runs{0};
    // Reset since a static keeps its value when the test is repeated.
    runs = 0;
    ASSERT_TRUE(worker.Start(
        [](void*) -> unsigned {
            ++runs;
            return 0;
        },
        nullptr));
    EXPECT_TRUE(worker.IsHeld());
    worker.Join();
    EXPECT_FALSE(worker.IsHeld());
    // The second Join finds nothing held and closes nothing.
    worker.Join(); // nothing left to close
    EXPECT_EQ(worker.Wait(0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace rovik
