// rovik's command line: finding the command (with a suggestion for a mistyped
// one), parsing its options with CLI11, and the help made from the commands'
// own definitions, so that the overview, each command's help and the parser
// never tell different stories.

#include "Cli.h"

#include "base/Errors.h"
#include "base/Version.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace rovik::cli {

namespace {

Verbosity verbosity = Verbosity::Normal;

// Options every command has: they are described once, in the overview, and
// left out of each command's synopsis.
const std::set<std::string> CommonOptions = {"--help", "--quiet", "--verbose"};

constexpr const char* CommonStatuses =
    "  0    done, or a positive verdict (verify: authentic; check: intact)\n"
    "  1    a negative verdict (verify: changed; check: gaps or no watermarks)\n"
    "  2    a wrong command line\n"
    "  3    the command could not do its job (missing signature, bad key file,\n"
    "       unreadable or unsupported file, recorder absent, ...)\n"
    "  130  interrupted by Ctrl+C\n";

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t space; (space = text.find(' ', start)) != std::string::npos; start = space + 1)
        words.push_back(text.substr(start, space - start));
    words.push_back(text.substr(start));
    return words;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// The groups ("device", "key") and the commands under each, in registration order.
std::vector<std::string> GroupMembers(const std::string& group) {
    std::vector<std::string> members;
    for (const Command& command : Commands()) {
        const std::vector<std::string> words = SplitWords(command.name);
        if (words.size() == 2 && words[0] == group)
            members.push_back(words[1]);
    }
    return members;
}

// First words of every command: commands and groups alike.
std::vector<std::string> TopWords() {
    std::vector<std::string> words;
    for (const Command& command : Commands()) {
        const std::string first = SplitWords(command.name)[0];
        if (std::find(words.begin(), words.end(), first) == words.end())
            words.push_back(first);
    }
    return words;
}

const Command* FindCommand(const std::string& name) {
    for (const Command& command : Commands())
        if (command.name == name)
            return &command;
    return nullptr;
}

std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The names closest to a mistyped one: a few letters off, or its beginning.
std::vector<std::string> Suggestions(const std::string& typed,
                                     const std::vector<std::string>& names) {
    std::vector<std::string> close;
    // One letter off a name of two or three is another name, not a typing slip.
    std::size_t best = typed.size() <= 2 ? 0 : typed.size() <= 4 ? 1 : 2;
    for (const std::string& name : names) {
        const std::size_t distance =
            typed.size() >= 2 && name.rfind(typed, 0) == 0 ? 0 : EditDistance(typed, name);
        if (distance < best) {
            best = distance;
            close.clear();
        }
        if (distance <= best)
            close.push_back(name);
    }
    return close;
}

void Print(std::FILE* out, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
}

std::unique_ptr<CLI::App> MakeApp(const Command& command, bool& quiet, bool& verbose) {
    auto made = std::make_unique<CLI::App>(command.summary, "rovik " + command.name);
    CLI::App& app = *made;
    app.set_help_flag("-h,--help", "print this help");
    command.define(app);
    CLI::Option* q = app.add_flag("-q,--quiet", quiet, "print only errors");
    CLI::Option* v = app.add_flag("-v,--verbose", verbose, "print more detail");
    q->excludes(v);
    return made;
}

// "--port PATH" for an option, "FILE..." for an argument.
std::string OptionWord(const CLI::Option& option) {
    if (option.get_positional() && !option.nonpositional())
        return option.get_name(true) + (option.get_expected_max() > 1 ? "..." : "");
    std::string name =
        option.get_snames().empty() ? "--" + option.get_lnames()[0] : "-" + option.get_snames()[0];
    if (option.get_expected_max() > 0 && !option.get_type_name().empty())
        name += " " + option.get_type_name();
    return name;
}

bool IsCommon(const CLI::Option& option) {
    for (const std::string& name : option.get_lnames())
        if (CommonOptions.count("--" + name))
            return true;
    return false;
}

std::string Synopsis(const Command& command) {
    if (!command.usage.empty())
        return command.usage;
    bool quiet = false, verbose = false;
    const auto app = MakeApp(command, quiet, verbose);
    std::string text;
    for (const CLI::Option* option : app->get_options()) {
        if (IsCommon(*option))
            continue;
        const std::string word = OptionWord(*option);
        const bool required =
            option->get_required() || (option->get_positional() && !option->nonpositional() &&
                                       option->get_expected_min() > 0);
        text += (text.empty() ? "" : " ") + (required ? word : "[" + word + "]");
    }
    return text;
}

// Text folded at spaces into lines of at most HelpWidth, each after indent.
std::string Wrapped(const std::string& text, std::size_t indent) {
    constexpr std::size_t HelpWidth = 79;
    std::string out, line;
    for (const std::string& word : SplitWords(text)) {
        if (!line.empty() && indent + line.size() + 1 + word.size() > HelpWidth) {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + std::string(indent, ' ') + line + "\n";
}

std::string OverviewLine(const Command& command) {
    const std::string synopsis = Synopsis(command);
    return "  rovik " + command.name + (synopsis.empty() ? "" : " " + synopsis) + "\n" +
           Wrapped(command.summary, 6);
}

std::string Overview() {
    std::string text = "Usage: rovik COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const Command& command : Commands())
        text += OverviewLine(command);
    text += "\nThe help of one command: rovik help COMMAND, or rovik COMMAND --help.\n"
            "rovik --help prints this text, rovik --version the version.\n"
            "\nEvery command also takes:\n"
            "  -q, --quiet     print only errors (the data asked for still goes to stdout)\n"
            "  -v, --verbose   print more detail on stderr\n"
            "  -h, --help      print the command's help\n"
            "\nExit status (every command):\n";
    text += CommonStatuses;
    text += "Messages go to stderr whenever stdout carries data.\n";
    return text;
}

std::string GroupHelp(const std::string& group) {
    std::string text = "Usage: rovik " + group + " SUBCOMMAND [ARGUMENTS]\n\nSubcommands:\n";
    for (const std::string& member : GroupMembers(group))
        text += OverviewLine(*FindCommand(group + " " + member));
    text += "\nrovik " + group + " SUBCOMMAND --help prints the help of one.\n";
    return text;
}

std::string Indented(const std::string& lines) {
    std::string text;
    for (const std::string& line : SplitLines(lines))
        text += "  " + line + "\n";
    return text;
}

std::string CommandHelp(const Command& command) {
    bool quiet = false, verbose = false;
    const auto app = MakeApp(command, quiet, verbose);
    std::string text = "Usage: rovik " + command.name + " " + Synopsis(command) + "\n" +
                       Wrapped(command.summary, 0);
    std::string arguments, options;
    // The command's own options first, then those every command has.
    std::vector<const CLI::Option*> listed;
    for (const CLI::Option* option : app->get_options())
        if (!IsCommon(*option))
            listed.push_back(option);
    for (const CLI::Option* option : app->get_options())
        if (IsCommon(*option))
            listed.push_back(option);
    for (const CLI::Option* option : listed) {
        std::string names;
        if (option->get_positional() && !option->nonpositional()) {
            names = OptionWord(*option);
        } else {
            for (const std::string& s : option->get_snames())
                names += (names.empty() ? "-" : ", -") + s;
            for (const std::string& l : option->get_lnames())
                names += (names.empty() ? "--" : ", --") + l;
            if (option->get_expected_max() > 0 && !option->get_type_name().empty())
                names += " " + option->get_type_name();
        }
        std::string line = "  " + names;
        line += line.size() < 24 ? std::string(24 - line.size(), ' ') : "\n" + std::string(24, ' ');
        std::string description = option->get_description();
        for (std::size_t end = 0; (end = description.find('\n', end)) != std::string::npos;
             end += 1 + 24)
            description.insert(end + 1, std::string(24, ' '));
        line += description + "\n";
        (option->get_positional() && !option->nonpositional() ? arguments : options) += line;
    }
    if (!arguments.empty())
        text += "\nArguments:\n" + arguments;
    text += "\nOptions:\n" + options;
    text += "\nExample:\n" + Indented(command.example);
    text += "\nExit status:\n";
    text += command.statuses.empty() ? CommonStatuses : Indented(command.statuses);
    return text;
}

// "rovik: unknown command 'chek'" with the closest names, and where to look.
int UnknownWord(const std::string& prefix, const std::string& typed,
                const std::vector<std::string>& names, const std::string& helpLine) {
    std::string text = prefix + "unknown " + (typed.rfind('-', 0) == 0 ? "option" : "command") +
                       " '" + typed + "'\n";
    const std::vector<std::string> close = Suggestions(typed, names);
    for (std::size_t i = 0; i < close.size(); ++i)
        text += (i == 0 ? "Did you mean " : " or ") + ("'" + close[i] + "'");
    if (!close.empty())
        text += "?\n";
    text += helpLine;
    Print(stderr, text);
    return ExitUsage;
}

int ShowHelp(std::vector<std::string> words) {
    // "rovik help --help", "rovik help check -h": the help asked for all the same.
    std::erase_if(words, [](const std::string& word) { return word == "--help" || word == "-h"; });
    if (words.empty()) {
        Print(stdout, Overview());
        return ExitSuccess;
    }
    const std::vector<std::string> groups = TopWords();
    if (std::find(groups.begin(), groups.end(), words[0]) == groups.end())
        return UnknownWord("rovik help: ", words[0], groups, "rovik --help lists the commands.\n");
    if (const Command* command = FindCommand(words[0]); command && words.size() == 1) {
        Print(stdout, CommandHelp(*command));
        return ExitSuccess;
    }
    if (words.size() == 1) {
        Print(stdout, GroupHelp(words[0]));
        return ExitSuccess;
    }
    if (const Command* command = FindCommand(words[0] + " " + words[1])) {
        Print(stdout, CommandHelp(*command));
        return ExitSuccess;
    }
    return UnknownWord("rovik help " + words[0] + ": ", words[1], GroupMembers(words[0]),
                       "rovik " + words[0] + " --help lists its subcommands.\n");
}

// The first word the command could not place: an unknown option with the
// command's closest ones, or an argument too many.
std::string UnexpectedWords(const CLI::App& app) {
    const std::vector<std::string> extras = app.remaining();
    if (extras.empty())
        return "unexpected arguments\n";
    const std::string& word = extras.front();
    if (word.size() < 2 || word[0] != '-')
        return "unexpected argument '" + word + "'\n";
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
    }
    const std::string typed = word.substr(0, word.find('='));
    std::string text = "unknown option '" + typed + "'\n";
    const std::vector<std::string> close = Suggestions(typed, names);
    for (std::size_t i = 0; i < close.size(); ++i)
        text += (i == 0 ? "Did you mean " : " or ") + ("'" + close[i] + "'");
    return close.empty() ? text : text + "?\n";
}

int ParseAndRun(const Command& command, std::vector<std::string> arguments) {
    bool quiet = false, verbose = false;
    const auto app = MakeApp(command, quiet, verbose);
    const std::string usage = "Usage: rovik " + command.name + " " + Synopsis(command) + "\n" +
                              "rovik " + command.name + " --help tells more.\n";
    try {
        std::reverse(arguments.begin(), arguments.end());
        app->parse(arguments);
    } catch (const CLI::CallForHelp&) {
        Print(stdout, CommandHelp(command));
        return ExitSuccess;
    } catch (const CLI::ExtrasError&) {
        Print(stderr, "rovik " + command.name + ": " + UnexpectedWords(*app) + usage);
        return ExitUsage;
    } catch (const CLI::ParseError& e) {
        Print(stderr, "rovik " + command.name + ": " + e.what() + "\n" + usage);
        return ExitUsage;
    }
    verbosity = quiet ? Verbosity::Quiet : verbose ? Verbosity::Verbose : Verbosity::Normal;
    SetCommandName(command.name);
    try {
        return command.run();
    } catch (const UsageError& e) {
        Print(stderr, "rovik " + command.name + ": " + e.what() + "\n" + usage);
        return ExitUsage;
    } catch (const Exception& e) {
        PrintError(e.Message());
        return Interrupted.load() ? ExitInterrupted : ExitFailure;
    }
}

} // namespace

Verbosity CurrentVerbosity() {
    return verbosity;
}

void AddValueOption(CLI::App& app, const std::string& names, std::optional<std::string>& target,
                    const std::string& valueName, const std::string& help) {
    app.add_option_function<std::string>(
           names, [&target](const std::string& value) { target = value; }, help)
        ->type_name(valueName);
}

int RunCommandLine(const std::vector<std::string>& words) {
    if (words.empty()) {
        Print(stderr, Overview());
        return ExitUsage;
    }
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help")
        return ShowHelp(std::vector<std::string>(words.begin() + 1, words.end()));
    if (words[0] == "--version") {
        std::printf("rovik %s\n", ROVIK_VERSION_TEXT);
        return ExitSuccess;
    }
    if (const Command* command = FindCommand(words[0]))
        return ParseAndRun(*command, std::vector<std::string>(words.begin() + 1, words.end()));

    const std::vector<std::string> top = TopWords();
    if (std::find(top.begin(), top.end(), words[0]) == top.end())
        return UnknownWord("rovik: ", words[0], top, "rovik --help lists the commands.\n");
    // A group: its subcommands, asked for or not.
    const std::string& group = words[0];
    if (words.size() == 1 || words[1] == "--help" || words[1] == "-h") {
        const bool asked = words.size() > 1;
        if (!asked)
            Print(stderr, "rovik " + group + ": which subcommand?\n\n");
        Print(asked ? stdout : stderr, GroupHelp(group));
        return asked ? ExitSuccess : ExitUsage;
    }
    if (const Command* command = FindCommand(group + " " + words[1]))
        return ParseAndRun(*command, std::vector<std::string>(words.begin() + 2, words.end()));
    return UnknownWord("rovik " + group + ": ", words[1], GroupMembers(group),
                       "rovik " + group + " --help lists its subcommands.\n");
}

} // namespace rovik::cli
