// rovik: the Ровик-15 manager's command-line tool for Linux users and scripts.

#include "Cli.h"
#include "Language.h"

#include "base/Errors.h"
#include "base/Unicode.h"
#include "base/Version.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>

using namespace rovik;
using namespace rovik::cli;

namespace {

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "Usage: rovik COMMAND [ARGUMENTS]\n\nCommands:\n");
    for (const auto& command : Commands())
        std::fprintf(out, "  rovik %s %s\n      %s\n", command.name.c_str(), command.usage.c_str(),
                     command.summary.c_str());
    std::fprintf(out, "\n  rovik --help      this text\n  rovik --version   the version\n");
    std::fprintf(out, "\nExit status (every command):\n"
                      "  0    done, or a positive verdict (verify: authentic; check: intact)\n"
                      "  1    a negative verdict (verify: changed; check: gaps or no watermarks)\n"
                      "  2    a wrong command line\n"
                      "  3    the command could not do its job (missing signature, bad key file,\n"
                      "       unreadable or unsupported file, recorder absent, ...)\n"
                      "  130  interrupted by Ctrl+C\n"
                      "Messages go to stderr whenever stdout carries data.\n");
}

// The longest registered name that the command line starts with ("device info").
const Command* FindCommand(const std::vector<std::string>& words, size_t& used) {
    const Command* best = nullptr;
    for (const auto& command : Commands()) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t space; (space = command.name.find(' ', start)) != std::string::npos;
             start = space + 1)
            parts.push_back(command.name.substr(start, space - start));
        parts.push_back(command.name.substr(start));
        if (parts.size() > words.size())
            continue;
        bool match = true;
        for (size_t i = 0; i < parts.size() && match; ++i)
            match = parts[i] == words[i];
        if (match && (best == nullptr || parts.size() > used)) {
            best = &command;
            used = parts.size();
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    SetUpLanguage();
    // A write beyond the file-size limit fails like one on a full disk, so that
    // the command reports it and removes its temporary output, instead of the
    // process being killed half-way.
    std::signal(SIGXFSZ, SIG_IGN);

    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) {
        PrintUsage(stderr);
        return ExitUsage;
    }
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        PrintUsage(stdout);
        return ExitSuccess;
    }
    if (words[0] == "--version") {
        std::printf("rovik %s\n", ROVIK_VERSION_TEXT);
        return ExitSuccess;
    }

    size_t used = 0;
    const Command* command = FindCommand(words, used);
    if (command == nullptr) {
        std::fprintf(stderr, "rovik: unknown command '%s'\n\n", words[0].c_str());
        PrintUsage(stderr);
        return ExitUsage;
    }
    Arguments args(std::vector<std::string>(words.begin() + static_cast<long>(used), words.end()));
    if (args.TakeFlag("--help")) {
        std::printf("Usage: rovik %s %s\n%s\n", command->name.c_str(), command->usage.c_str(),
                    command->summary.c_str());
        return ExitSuccess;
    }
    SetCommandName(command->name);
    try {
        return command->run(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "rovik: %s: %s\nUsage: rovik %s %s\n", command->name.c_str(), e.what(),
                     command->name.c_str(), command->usage.c_str());
        return ExitUsage;
    } catch (const Exception& e) {
        PrintError(e.Message());
        return Interrupted.load() ? ExitInterrupted : ExitFailure;
    }
}
