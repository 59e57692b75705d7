#pragma once

// The one contract between a long job and whoever watches it: a progress
// window's timer, rovik's progress line, a test. The job (on its worker
// thread) sets the total and advances the done count, asks CancelRequested()
// or calls ThrowIfCancelled() between pieces of work, and leaves its failure
// text with SetError before it ends. The watcher reads Done/Total/Percent at
// any time, may call RequestCancel() at any time, and reads ErrorText() only
// after the worker has ended.

#include <atomic>
#include <cstdint>
#include <string>

namespace rovik {

// Thrown by a job to leave its work when cancel was requested. Not part of the
// Exception family: a cancel is not a failure and has no message.
class CancelException {};

class Progress {
public:
    Progress() = default;
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Job side.
    void SetTotal(std::uint64_t total) { total_.store(total, std::memory_order_relaxed); }
    void SetDone(std::uint64_t done) { done_.store(done, std::memory_order_relaxed); }
    void Advance(std::uint64_t count) { done_.fetch_add(count, std::memory_order_relaxed); }
    void ThrowIfCancelled() const {
        if (CancelRequested()) {
            throw CancelException();
        }
    }
    void SetError(std::wstring text) { errorText_ = std::move(text); }

    // Watcher side.
    void RequestCancel() { cancel_.store(true, std::memory_order_relaxed); }
    std::uint64_t Done() const { return done_.load(std::memory_order_relaxed); }
    std::uint64_t Total() const { return total_.load(std::memory_order_relaxed); }
    // done × 100 / total, 0 while the total is unknown, never above 100.
    int Percent() const {
        const std::uint64_t total = Total();
        const std::uint64_t done = Done();
        if (total == 0) {
            return 0;
        }
        return done >= total ? 100 : static_cast<int>(done * 100 / total);
    }
    // The failure's message; empty when none. Read only after the worker has ended.
    const std::wstring& ErrorText() const { return errorText_; }

    // Both sides.
    bool CancelRequested() const { return cancel_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> total_{0};
    std::atomic<std::uint64_t> done_{0};
    std::atomic<bool> cancel_{false};
    std::wstring errorText_;
};

} // namespace rovik
