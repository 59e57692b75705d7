#pragma once

// The rovik tool's command registry and the helpers its commands share.
// Each command lives in its own file and registers itself with RegisterCommand:
//
//   namespace { const rovik::cli::RegisterCommand reg{{"info", "FILE...", "...", RunInfo}}; }
//
// A command returns its exit status; a rovik::Exception escaping it prints the
// message and ends with ExitFailure, a UsageError with ExitUsage.

#include "base/Progress.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rovik::cli {

// The statuses every command keeps to, so that scripts can tell a verdict from
// a failure: the negative verdict (verify: changed; check: gaps or no
// watermarks) is never an error, and an error is never a verdict.
constexpr int ExitSuccess = 0;       // done, or a positive verdict
constexpr int ExitNegative = 1;      // a negative verdict
constexpr int ExitUsage = 2;         // a wrong command line
constexpr int ExitFailure = 3;       // the job could not be done
constexpr int ExitInterrupted = 130; // Ctrl+C, as a shell reports SIGINT

// A wrong command line: the message is printed with the command's usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command line after the command's name. Options are "--name" or "--name VALUE";
// short options are written out by the commands that accept them.
class Arguments {
public:
    Arguments(std::vector<std::string> words) : words_(std::move(words)) {}

    // Removes and reports a flag without a value.
    bool TakeFlag(const std::string& name);
    // Removes and returns an option's value; UsageError when the value is missing.
    std::optional<std::string> TakeOption(const std::string& name);
    // What is left once the options are taken: UsageError on any leftover "--x".
    std::vector<std::string> Positionals() const;

private:
    std::vector<std::string> words_;
};

struct Command {
    std::string name;    // "info", or "device info" for a sub-command
    std::string usage;   // arguments after the name, "FILE... [--json]"
    std::string summary; // one line for --help
    int (*run)(Arguments& args);
};

class RegisterCommand {
public:
    explicit RegisterCommand(Command command);
};

const std::vector<Command>& Commands();

// True when the path names anything, a dangling link too.
bool PathExists(const std::wstring& path);

// Output in UTF-8 whatever the locale. PrintError writes a failure or a warning
// to stderr on one line that begins with "rovik: COMMAND: ", the message's own
// line breaks turned into ": ", so that it reads like any tool's and greps whole.
void PrintLine(const std::wstring& text);
void PrintError(const std::wstring& text);
// The command that PrintError names ("device info"); the dispatcher sets it.
void SetCommandName(const std::string& name);
// The line PrintError writes.
std::wstring ErrorLine(const std::wstring& text);
// A message on one line: its line breaks turned into ": ".
std::wstring OneLine(const std::wstring& text);

// Set by Ctrl+C (SIGINT) once InstallInterruptHandler has run.
extern std::atomic<bool> Interrupted;
void InstallInterruptHandler();

class ProgressBar;

// Runs work on a worker thread until it returns, drawing progress on bar every
// tenth of a second meanwhile and asking progress to cancel once Ctrl+C has been
// pressed (work is expected to stop soon after). An exception escaping work is
// rethrown here once the worker has ended.
void RunWithProgress(Progress& progress, ProgressBar& bar, const std::function<void()>& work);

// A one-line progress bar on stderr, drawn only when stderr is a terminal.
class ProgressBar {
public:
    explicit ProgressBar(std::wstring label);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Update(std::uint64_t done, std::uint64_t total);
    // Clears the line.
    void Finish();

private:
    std::wstring label_;
    bool terminal_;
    int lastPermille_ = -1;
    bool drawn_ = false;
};

} // namespace rovik::cli
