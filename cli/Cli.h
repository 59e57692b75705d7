#pragma once

// The rovik tool's command registry and the helpers its commands share.
// Each command lives in its own file: its options (bound to that file's own
// fields), its help, an example and its exit statuses, registered with
// RegisterCommand:
//
//   namespace {
//   std::vector<std::string> files;
//   void Define(CLI::App& app) { app.add_option("FILE", files, "the recordings")->required(); }
//   int Run() { ... }
//   const RegisterCommand reg{{"info", "the file manager's columns", Define, Run,
//                              "rovik info rec.wav"}};
//   }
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

namespace CLI {
class App;
}

namespace rovik::cli {

// The statuses every command keeps to, so that scripts can tell a verdict from
// a failure: the negative verdict (verify: changed; check: gaps or no
// watermarks) is never an error, and an error is never a verdict.
constexpr int ExitSuccess = 0;       // done, or a positive verdict
constexpr int ExitNegative = 1;      // a negative verdict
constexpr int ExitUsage = 2;         // a wrong command line
constexpr int ExitFailure = 3;       // the job could not be done
constexpr int ExitInterrupted = 130; // Ctrl+C, as a shell reports SIGINT

// The worst of two statuses of one run over several files: an interruption,
// then a failure, then a negative verdict.
int WorseStatus(int a, int b);

// A wrong command line that the option parser cannot see by itself (a PIN of
// letters, two options that exclude each other): printed with the usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Command {
    std::string name;    // "info", or "device info" for a sub-command
    std::string summary; // one line for the overview
    // Adds the command's options and arguments, bound to its own fields.
    void (*define)(CLI::App& app);
    int (*run)();
    std::string example; // one or more command lines, each on its own line
    // The command's own exit statuses, lines "N  meaning"; empty: the common ones.
    std::string statuses = {};
    // The synopsis after the name, when the one made from the options would
    // not tell how they go together ("RING OUT | RING... --to DIR").
    std::string usage = {};
};

class RegisterCommand {
public:
    explicit RegisterCommand(Command command);
};

const std::vector<Command>& Commands();

// Parses the command line (argv without the program's name) and runs the command.
int RunCommandLine(const std::vector<std::string>& words);

// An option with a value that may be left out, as std::optional.
void AddValueOption(CLI::App& app, const std::string& names, std::optional<std::string>& target,
                    const std::string& valueName, const std::string& help);

// -q: only errors; -v: more detail. Chosen on the command line of every command.
enum class Verbosity { Quiet, Normal, Verbose };
Verbosity CurrentVerbosity();

// Runs one over each name in turn: a failure (an Exception) is named on stderr
// and the others still run; returns the worst status, cut short by Ctrl+C.
int ForEachFile(const std::vector<std::string>& names,
                const std::function<int(const std::string&)>& one);

// "-" names stdin elsewhere; files read out of order (recordings, signed
// files) cannot come from a pipe, so it is refused as a UsageError.
void RefuseStdin(const std::vector<std::string>& names);

// True when the path names anything, a dangling link too.
bool PathExists(const std::wstring& path);

// Output in UTF-8 whatever the locale. PrintLine is the data a command was
// asked for (stdout); PrintNotice what it did (stdout, silent under -q);
// PrintError a failure or a warning (stderr) on one line that begins with
// "rovik: COMMAND: ", a message's own line breaks turned into ": ", so that
// it reads like any tool's and greps whole; PrintDetail the extra detail of -v
// (stderr).
void PrintLine(const std::wstring& text);
void PrintNotice(const std::wstring& text);
void PrintError(const std::wstring& text);
// The command that PrintError names ("device info"); the dispatcher sets it.
void SetCommandName(const std::string& name);
// The line PrintError writes.
std::wstring ErrorLine(const std::wstring& text);
// A message on one line: its line breaks turned into ": ".
std::wstring OneLine(const std::wstring& text);
void PrintDetail(const std::wstring& text);

// Set by Ctrl+C (SIGINT) once InstallInterruptHandler has run.
extern std::atomic<bool> Interrupted;
void InstallInterruptHandler();

class ProgressBar;

// Runs work on a worker thread until it returns, drawing progress on bar every
// tenth of a second meanwhile and asking progress to cancel once Ctrl+C has been
// pressed (work is expected to stop soon after). An exception escaping work is
// rethrown here once the worker has ended.
void RunWithProgress(Progress& progress, ProgressBar& bar, const std::function<void()>& work);

// A one-line progress bar on stderr, drawn only when stderr is a terminal and
// -q is not given, and only once the job knows its total.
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
