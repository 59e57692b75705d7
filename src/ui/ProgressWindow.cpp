/*
 * Runs a job on a worker thread and polls it from a modal dialog's timer. ThreadRoutine calls Work
 * and turns every exception into error text in the shared Progress. On each tick the window thread
 * moves the bar only when the percent changed. Once the thread has ended, it acts by variant. Each
 * of Run, OnTimer, OnCancel and StopWorker may join, and Join does nothing once the handle is
 * closed.
 */
#include "ui/ProgressWindow.h"

#include "base/Errors.h"
#include "ui/Messages.h"

#include <commctrl.h>
#include <process.h>

#include <new>

namespace rovik {

namespace {
// A failure that is not one of the program's own exceptions.
constexpr const wchar_t* UnexpectedFailureText = L"Непредвиденная ошибка.";
constexpr const wchar_t* OutOfMemoryText = L"Недостаточно памяти.";
constexpr int FullPercent = 100;
} // namespace

// A thread still held is joined first, so a restart leaks no handle. A failed _beginthreadex
// returns 0, which leaves handle_ null.
bool WorkerThread::Start(unsigned(__stdcall* routine)(void*), void* argument) {
    Join();
    uintptr_t handle = _beginthreadex(nullptr, 0, routine, argument, 0, nullptr);
    handle_ = reinterpret_cast<HANDLE>(handle);
    return handle_ != nullptr;
}

DWORD WorkerThread::Wait(DWORD milliseconds) const {
    // With no thread held this reports WAIT_OBJECT_0, so HasEnded is then true.
    return handle_ ? WaitForSingleObject(handle_, milliseconds) : WAIT_OBJECT_0;
}

void WorkerThread::Join() {
    if (!handle_) {
        return;
    }
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
}

ProgressWindow::ProgressWindow(int templateId, Variant variant, int barId)
    : Dialog(templateId), variant_(variant), barId_(barId) {}

ProgressWindow::~ProgressWindow() {
    StopWorker();
}

std::int32_t ProgressWindow::ProgressPosition() const {
    return progress_.Total() == 0 ? -1 : progress_.Percent();
}

unsigned __stdcall ProgressWindow::ThreadRoutine(void* argument) {
    static_cast<ProgressWindow*>(argument)->RunWorker();
    return 0;
}

// Every exception is caught, so none leaves the thread routine. On any failure done_ keeps the
// false set by StartWorker.
void ProgressWindow::RunWorker() noexcept {
    try {
        bool finished = Work();
        done_ = finished;
    } catch (const Exception& e) {
        std::wstring text;
        e.Describe(text);
        progress_.SetError(std::move(text));
    } catch (const std::bad_alloc&) {
        progress_.SetError(OutOfMemoryText);
    } catch (...) {
        progress_.SetError(UnexpectedFailureText);
    }
}

// The previous run's result and error are cleared before the new thread can write them.
bool ProgressWindow::StartWorker() {
    done_ = false;
    progress_.SetError({});
    return worker_.Start(ThreadRoutine, this);
}

void ProgressWindow::StopWorker() {
    if (worker_.IsHeld()) {
        RequestCancel();
        worker_.Join();
    }
}

void ProgressWindow::ShowErrorIfAny() const {
    if (!ErrorText().empty()) {
        AppMessageBox(ErrorText(), MB_OK | MB_ICONEXCLAMATION);
    }
}

bool ProgressWindow::Run(HWND owner) {
    if (!StartWorker()) {
        throw TextException(UnexpectedFailureText);
    }
    // Variants other than Uninterruptible first wait GracePeriod. An unknown total (-1) counts as
    // below half. For example, at 250 ms a job at 30 percent shows the window, but one at 60
    // percent only gets joined below.
    if (variant_ == Variant::Uninterruptible) {
        DoModal(owner);
    } else if (worker_.Wait(GracePeriod) != WAIT_OBJECT_0 && ProgressPosition() < HalfDone) {
        DoModal(owner);
    }
    // For WhenNeeded and Uninterruptible, OnTimer and OnCancel leave this join to Run.
    worker_.Join();
    ShowErrorIfAny();
    return done_;
}

bool ProgressWindow::OnInitDialog() {
    bool counted = variant_ == Variant::WindowFirst;
    if (counted) {
        SendItemMessage(barId_, PBM_SETRANGE, 0, MAKELPARAM(0, FullPercent));
    }
    // A position that is already known, such as from a worker started before the window, is drawn
    // now rather than on the first tick.
    std::int32_t position = ProgressPosition();
    if (position >= 0) {
        SendItemMessage(barId_, PBM_SETPOS, static_cast<WPARAM>(position));
        shownPosition_ = position;
    }
    if (variant_ == Variant::WindowFirst && !StartWorker()) {
        throw TextException(UnexpectedFailureText);
    }
    bool fast = variant_ == Variant::WindowFirst || variant_ == Variant::Resident;
    SetTimer(Handle(), PollTimerId, fast ? FastPollPeriod : SlowPollPeriod, nullptr);
    return true;
}

void ProgressWindow::ShowProgress() {
    std::int32_t position = ProgressPosition();
    if (position >= 0 && position != shownPosition_) {
        shownPosition_ = position;
        SendItemMessage(barId_, PBM_SETPOS, static_cast<WPARAM>(position));
    }
}

void ProgressWindow::OnTimer(UINT_PTR timerId) {
    if (timerId != PollTimerId) {
        return;
    }
    // Once the worker has been joined, for example by a Resident window that stays open, further
    // ticks do nothing.
    if (!worker_.IsHeld()) {
        return;
    }
    ShowProgress();
    if (!worker_.HasEnded()) {
        return;
    }
    switch (variant_) {
    case Variant::WhenNeeded:
    case Variant::Uninterruptible:
        // Run waits for the worker, closes it and reports.
        KillTimer(Handle(), PollTimerId);
        EndDialog(0);
        break;
    // WindowFirst and Resident join before reading the error text, which is valid only after the
    // worker ended. OnWorkerEnded is promised a closed handle.
    case Variant::WindowFirst:
        worker_.Join();
        KillTimer(Handle(), PollTimerId);
        ShowErrorIfAny();
        EndDialog(CancelRequested() ? IDCANCEL : IDOK);
        break;
    case Variant::Resident:
        worker_.Join();
        KillTimer(Handle(), PollTimerId);
        OnWorkerEnded();
        ShowErrorIfAny();
        break;
    }
}

// WindowFirst waits for the worker before closing. WhenNeeded and Resident close at once and leave
// the join to Run or the destructor.
void ProgressWindow::OnCancel() {
    switch (variant_) {
    case Variant::Uninterruptible:
        return;
    case Variant::WindowFirst:
        RequestCancel();
        worker_.Join();
        EndDialog(IDCANCEL);
        return;
    case Variant::WhenNeeded:
    case Variant::Resident:
        RequestCancel();
        EndDialog(IDCANCEL);
        return;
    }
}

} // namespace rovik
