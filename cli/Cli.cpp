/*
 * Implements the helpers that every command shares: a registry that each command file fills
 * through a static RegisterCommand object, the merging of exit statuses, UTF-8 output on stdout
 * and stderr, Ctrl+C handling, and a runner that does a command's work on a worker thread while
 * the calling thread draws a progress bar. RunWithProgress is where the Interrupted flag, Progress
 * and ProgressBar meet: each tenth of a second the watching thread turns the flag into a cancel
 * request and redraws the bar, until the worker reports its end through a flag guarded by a mutex.
 * Error lines name the command stored by SetCommandName, so the dispatcher has to call it before
 * the command prints anything.
 */
#include "Cli.h"

#include "base/Errors.h"
#include "base/Unicode.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <exception>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace rovik::cli {

namespace {

// A function-local static, so a RegisterCommand object in another file finds the vector
// constructed, whatever order the files are initialised in.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

// Empty until SetCommandName runs; while it is empty, ErrorLine leaves out the command part.
std::string commandName;

void WriteLine(std::FILE* stream, const std::wstring& text) {
    const std::string utf8 = ToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fputc('\n', stream);
}

constexpr int ProgressBarWidth = 30;
constexpr int Permille = 1000;
constexpr auto ProgressPollInterval = std::chrono::milliseconds(100);

} // namespace

RegisterCommand::RegisterCommand(Command command) {
    // In the overview by first word whatever the order of the files; a group's
    // commands in the order of their definitions.
    auto& commands = Registry();
    // The first word: "device info" gives "device". For a one-word name find returns npos, and
    // substr keeps the whole name.
    const std::string first = command.name.substr(0, command.name.find(' '));
    // Inserts before the first command whose first word sorts after this one, so commands with
    // equal first words keep their registration order. If "device info" is registered and then
    // "device key", the second goes after the first.
    auto place = std::find_if(commands.begin(), commands.end(), [&](const Command& other) {
        return other.name.substr(0, other.name.find(' ')) > first;
    });
    commands.insert(place, std::move(command));
}

const std::vector<Command>& Commands() {
    return Registry();
}

int WorseStatus(int a, int b) {
    // The order of the list is the precedence: WorseStatus(1, 3) is 3, WorseStatus(3, 130) is 130,
    // and WorseStatus(0, 0) is 0.
    for (const int status : {ExitInterrupted, ExitFailure, ExitUsage, ExitNegative})
        if (a == status || b == status)
            return status;
    return ExitSuccess;
}

int ForEachFile(const std::vector<std::string>& names,
                const std::function<int(const std::string&)>& one) {
    int status = ExitSuccess;
    for (const std::string& name : names) {
        // Starts as ExitFailure, so a file whose call throws an Exception counts as 3. Exceptions
        // of other types are not caught here.
        int result = ExitFailure;
        try {
            result = one(name);
        } catch (const Exception& e) {
            PrintError(e.Message());
        }
        status = WorseStatus(status, result);
        if (status == ExitInterrupted)
            break;
    }
    return status;
}

void RefuseStdin(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (name == "-")
            throw UsageError("a recording cannot come from stdin (-): it is read out of order; "
                             "save it to a file first (a file named - is ./-)");
}

bool PathExists(const std::wstring& path) {
    struct stat st {};
    // lstat does not follow a final symbolic link, so a dangling link still counts as existing.
    return ::lstat(PathToNative(path).c_str(), &st) == 0;
}

void PrintLine(const std::wstring& text) {
    WriteLine(stdout, text);
}

void PrintNotice(const std::wstring& text) {
    if (CurrentVerbosity() != Verbosity::Quiet)
        WriteLine(stdout, text);
}

void SetCommandName(const std::string& name) {
    commandName = name;
}

std::wstring ErrorLine(const std::wstring& text) {
    std::wstring line = L"rovik: ";
    if (!commandName.empty())
        line += FromUtf8(commandName) + L": ";
    return line + OneLine(text);
}

std::wstring OneLine(const std::wstring& text) {
    std::wstring line;
    // A run of newlines becomes a single ": ", and newlines at the end are dropped: "a\n\nb\n"
    // gives "a: b".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\n') {
            line += text[i];
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] == L'\n')
            ++i;
        if (i + 1 < text.size())
            line += L": ";
    }
    return line;
}

void PrintError(const std::wstring& text) {
    // Flushing stdout first keeps the order of lines when stdout and stderr share a terminal.
    std::fflush(stdout);
    WriteLine(stderr, ErrorLine(text));
}

void PrintDetail(const std::wstring& text) {
    if (CurrentVerbosity() == Verbosity::Verbose) {
        std::fflush(stdout);
        WriteLine(stderr, text);
    }
}

std::atomic<bool> Interrupted{false};

void InstallInterruptHandler() {
    struct sigaction action {};
    // A captureless lambda converts to the plain function pointer sigaction needs, and it only
    // stores to the atomic. sa_flags stay zero.
    action.sa_handler = [](int) { Interrupted.store(true); };
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

void RunWithProgress(Progress& progress, ProgressBar& bar, const std::function<void()>& work) {
    // A Ctrl+C before the start (between the files of a batch) stops the next one too.
    if (Interrupted.load())
        progress.RequestCancel();
    // Written by the worker and read only after join, so the two threads never touch it at the
    // same time.
    std::exception_ptr failure;
    // The worker's end wakes the watcher at once: a command ends when its work
    // does, not up to a poll interval later.
    std::mutex mutex;
    std::condition_variable endedSignal;
    // Guarded by the mutex. The wait with a predicate also catches a notify that arrives before
    // the watching thread starts to wait.
    bool ended = false;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ended = true;
        }
        endedSignal.notify_one();
    });
    // Each pass passes on any Ctrl+C, redraws the bar and then waits up to 100 ms for the worker
    // to end.
    for (;;) {
        if (Interrupted.load())
            progress.RequestCancel();
        bar.Update(progress.Done(), progress.Total());
        std::unique_lock<std::mutex> lock(mutex);
        if (endedSignal.wait_for(lock, ProgressPollInterval, [&] { return ended; }))
            break;
    }
    // The worker is joined before its exception is rethrown, so the thread has ended before the
    // exception leaves this function.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

ProgressBar::ProgressBar(std::wstring label)
    : label_(std::move(label)),
      terminal_(::isatty(STDERR_FILENO) == 1 && CurrentVerbosity() != Verbosity::Quiet) {}

// Clearing the line in the destructor also covers a scope left by an exception.
ProgressBar::~ProgressBar() {
    Finish();
}

void ProgressBar::Update(std::uint64_t done, std::uint64_t total) {
    // Until the job has counted its work there is nothing to show: a bar of
    // an unknown total would flash 100% at the start.
    if (!terminal_ || total == 0)
        return;
    // done is clamped to total, so an overshoot shows 100%. With done 250 and total 1000: permille
    // 250, filled 250 * 30 / 1000 = 7, and the text " 25%".
    const int permille = static_cast<int>(std::min<std::uint64_t>(done, total) * Permille / total);
    // Redraws only when the permille value changes, so a bar is written at most 1001 times however
    // often Update is called.
    if (permille == lastPermille_)
        return;
    lastPermille_ = permille;
    const int filled = permille * ProgressBarWidth / Permille;
    std::string bar = "\r" + ToUtf8(label_) + " [";
    bar.append(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(ProgressBarWidth - filled), '.');
    char percent[16];
    std::snprintf(percent, sizeof percent, "] %3d%%", permille / 10);
    bar += percent;
    std::fwrite(bar.data(), 1, bar.size(), stderr);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::Finish() {
    if (terminal_ && drawn_) {
        // \r returns to column 0 and ESC[K erases to the end of the line.
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }
}

} // namespace rovik::cli
