#pragma once

// A long job on a worker thread with a small modal progress window polling it.
//
// The worker runs Work(), which hands JobProgress() to its job: the job sets its
// total (100 for a job that counts in percent) and done count, reads the cancel
// request between blocks, and Work returns true when it ran to its end. A job
// fails by throwing an Exception or by leaving its text with SetError; the
// window thread shows the text once the worker has ended. The worker never
// touches a window.
//
// Variants:
//   WhenNeeded      Run() starts the worker and shows the window only when the
//                   job still runs after 250 ms and is below half done; Cancel
//                   closes the window at once and Run waits for the worker.
//   WindowFirst     DoModal(); the window starts the worker; Cancel waits for the
//                   worker, then ends with IDCANCEL; the end of the worker ends
//                   the window with IDOK (IDCANCEL when cancel was requested).
//   Uninterruptible Run() shows the window at once; Cancel, Esc and the close box
//                   do nothing.
//   Resident        the derived constructor calls StartWorker(); DoModal() shows
//                   the window, which stays open after the worker has ended
//                   (OnWorkerEnded fills in the results); Cancel closes it at once.
//
// The worker's handle is waited for and closed exactly once, by whichever of
// Run, the timer, Cancel or the destructor comes first. A derived class whose
// Work uses its own members calls StopWorker() in its destructor.

#include "base/Progress.h"
#include "ui/Dialog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace rovik {

// Owns a worker thread's handle.
class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread() { Join(); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts routine(argument) on a new thread; false when it could not start.
    bool Start(unsigned(__stdcall* routine)(void*), void* argument);
    // True while a handle is held (started and not yet joined).
    bool IsHeld() const { return handle_ != nullptr; }
    // WaitForSingleObject on the held thread; WAIT_OBJECT_0 when none is held.
    DWORD Wait(DWORD milliseconds) const;
    bool HasEnded() const { return Wait(0) == WAIT_OBJECT_0; }
    // Waits without limit and closes the handle; does nothing when none is held.
    void Join();

private:
    HANDLE handle_ = nullptr;
};

class ProgressWindow : public Dialog {
public:
    enum class Variant { WhenNeeded, WindowFirst, Uninterruptible, Resident };

    static constexpr UINT_PTR PollTimerId = 1;
    static constexpr UINT SlowPollPeriod = 250; // WhenNeeded, Uninterruptible
    static constexpr UINT FastPollPeriod = 100; // WindowFirst, Resident
    // Run shows no window when the worker ends within this time or is past half.
    static constexpr DWORD GracePeriod = 250;
    static constexpr std::int32_t HalfDone = 50;

    // barId: the template's progress bar control.
    ProgressWindow(int templateId, Variant variant, int barId);
    ~ProgressWindow() override;

    // WhenNeeded and Uninterruptible: runs the job, shows the error text if any;
    // true when the job ran to its end.
    bool Run(HWND owner);

    bool Done() const { return done_; }
    // The worker's error text; read it only after the worker has ended.
    const std::wstring& ErrorText() const { return progress_.ErrorText(); }
    // True when the window's job has been asked to stop.
    bool CancelRequested() const { return progress_.CancelRequested(); }

protected:
    // The job, on the worker thread: true when it ran to its end.
    virtual bool Work() = 0;
    // Resident: the worker has ended and its handle is closed; show the results.
    virtual void OnWorkerEnded() {}
    // Draws the current progress on the bar; called on each timer tick.
    virtual void ShowProgress();

    // What the job and the window share; Work passes it to the job.
    Progress& JobProgress() { return progress_; }

    // Window side.
    void RequestCancel() { progress_.RequestCancel(); }
    // The bar position now: done × 100 / total; -1 while the total is unknown.
    std::int32_t ProgressPosition() const;
    bool StartWorker();
    // Cancels a running worker, waits for it and closes its handle.
    void StopWorker();
    void ShowErrorIfAny() const;
    int BarId() const { return barId_; }

    bool OnInitDialog() override;
    void OnTimer(UINT_PTR timerId) override;
    void OnCancel() override;

private:
    static unsigned __stdcall ThreadRoutine(void* argument);
    void RunWorker() noexcept;

    Variant variant_;
    int barId_;
    WorkerThread worker_;
    Progress progress_;
    std::int32_t shownPosition_ = -1;
    bool done_ = false;
};

// A progress window whose whole job is one function of the window's Progress,
// for a window that shows nothing but the bar. What the job uses must outlive
// the window.
class JobProgressWindow final : public ProgressWindow {
public:
    using Job = std::function<bool(Progress&)>;
    JobProgressWindow(int templateId, Variant variant, int barId, Job job)
        : ProgressWindow(templateId, variant, barId), job_(std::move(job)) {}
    ~JobProgressWindow() override { StopWorker(); }

protected:
    bool Work() override { return job_(JobProgress()); }

private:
    Job job_;
};

} // namespace rovik
