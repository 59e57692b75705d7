// rovik's command line: finding the command (with a suggestion for a mistyped
// one), parsing its options with CLI11, and the help made from the commands'
// own definitions, so that the overview, each command's help and the parser
// never tell different stories.

#include "Cli.h"
#include "Language.h"

#include "base/Errors.h"
#include "base/Version.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <set>

namespace rovik::cli {

namespace {

// Set by ParseAndRun only after a successful parse. Until then it stays Normal, including while
// help is printed.
Verbosity verbosity = Verbosity::Normal;

// Options every command has: they are described once, in the overview, and
// left out of each command's synopsis.
const std::set<std::string> CommonOptions = {"--help", "--quiet", "--verbose"};

// Used by the overview and by every command without statuses of its own. StatusLines reads the
// layout: a number at the start of a line, and continuation lines that begin with spaces.
constexpr const char* CommonStatuses =
    "0    done, or a positive verdict (verify: authentic; check: intact)\n"
    "1    a negative verdict (verify: changed; check: gaps or no watermarks)\n"
    "2    a wrong command line\n"
    "3    the command could not do its job (missing signature, bad key file,\n"
    "     unreadable or unsupported file, recorder absent, ...)\n"
    "130  interrupted by Ctrl+C\n";

// A short name for HelpText, which picks the help language.
std::string H(const std::string& english) {
    return HelpText(english);
}

// Splits at every single space, so two spaces in a row give an empty word. The last piece is
// always added, so empty text gives one empty word.
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t space; (space = text.find(' ', start)) != std::string::npos; start = space + 1)
        words.push_back(text.substr(start, space - start));
    words.push_back(text.substr(start));
    return words;
}

// Unlike SplitWords, a final newline does not add an empty last line; empty lines in the middle
// are kept.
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
    // Only names of exactly two words count, in the order Commands() holds them.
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
    // Keeps the first occurrence of each word, so groups come in overview order.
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

// Edit distance computed with a single row: diagonal holds the previous row's value at j - 1.
// "chek" and "check" are 1 apart.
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

// The common flags are added after define, so they come last in get_options. excludes makes -q
// together with -v a parse error.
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
    // An argument shows its name, with "..." when it takes more than one value ("FILE..."). An
    // option prefers its short name ("-p PORT").
    if (option.get_positional() && !option.nonpositional())
        return option.get_name(true) + (option.get_expected_max() > 1 ? "..." : "");
    std::string name =
        option.get_snames().empty() ? "--" + option.get_lnames()[0] : "-" + option.get_snames()[0];
    if (option.get_expected_max() > 0 && !option.get_type_name().empty())
        name += " " + option.get_type_name();
    return name;
}

bool IsCommon(const CLI::Option& option) {
    // Recognised by long name only.
    for (const std::string& name : option.get_lnames())
        if (CommonOptions.count("--" + name))
            return true;
    return false;
}

std::string Synopsis(const Command& command) {
    // An explicit usage takes priority over the synopsis built from the options.
    if (!command.usage.empty())
        return command.usage;
    bool quiet = false, verbose = false;
    // A temporary app is built only to read its options; the bound flags are locals that are
    // thrown away.
    const auto app = MakeApp(command, quiet, verbose);
    std::string text;
    for (const CLI::Option* option : app->get_options()) {
        if (IsCommon(*option))
            continue;
        const std::string word = OptionWord(*option);
        // An argument counts as required when it is marked required or expects at least one value.
        const bool required =
            option->get_required() || (option->get_positional() && !option->nonpositional() &&
                                       option->get_expected_min() > 0);
        // An optional option is shown in brackets: "[--port PATH]".
        text += (text.empty() ? "" : " ") + (required ? word : "[" + word + "]");
    }
    return text;
}

// Text folded at spaces into lines of at most HelpWidth, each after indent.
// Columns a UTF-8 text takes: its characters, not its bytes.
std::size_t Columns(const std::string& text) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte Cyrillic
    // letter counts as one column.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string Wrapped(const std::string& text, std::size_t indent) {
    constexpr std::size_t HelpWidth = 79;
    std::string out, line;
    for (const std::string& word : SplitWords(text)) {
        // Breaks the line before a word that would pass column 79. A single word longer than the
        // width still ends up alone on a line.
        if (!line.empty() && indent + Columns(line) + 1 + Columns(word) > HelpWidth) {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The last line is always added, so empty text gives indent spaces and a newline.
    return out + std::string(indent, ' ') + line + "\n";
}

std::string Indented(const std::string& lines) {
    std::string text;
    for (const std::string& line : SplitLines(lines))
        text += "  " + line + "\n";
    return text;
}

// Lines "N    meaning", a meaning that goes on over the next indented lines;
// in Russian each meaning is translated whole and folded again.
std::string StatusLines(const std::string& lines) {
    // English lines are indented as written. Russian needs each meaning joined and translated
    // whole.
    if (!SpeaksRussian())
        return Indented(lines);
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& line : SplitLines(lines)) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        // A line that starts with a digit begins an entry; an indented line extends the previous
        // meaning. Lines before the first entry are dropped.
        if (std::isdigit(static_cast<unsigned char>(line[0])) != 0) {
            const std::size_t gap = line.find(' ');
            const std::size_t text = line.find_first_not_of(' ', gap);
            entries.emplace_back(line.substr(0, gap),
                                 text == std::string::npos ? "" : line.substr(text));
        } else if (!entries.empty()) {
            entries.back().second += " " + line.substr(start);
        }
    }
    std::string text;
    for (const auto& [status, meaning] : entries) {
        std::string folded = Wrapped(H(meaning), 7);
        // Puts the status in the seven-space indent of the first line. "0" replaces three
        // characters and leaves "  0    meaning"; "130" replaces five and leaves "  130  meaning",
        // so every meaning starts at column 7.
        folded.replace(0, 2 + status.size(), "  " + status);
        text += folded;
    }
    return text;
}

// CLI11's own messages, in Russian where one of these forms.
std::string ParserMessage(const std::string& message) {
    if (!SpeaksRussian())
        return message;
    // Each English form goes through H with its $1, $2 groups, so a translation can reorder them.
    // An unmatched message is left as it is.
    static const std::pair<const char*, const char*> forms[] = {
        {"^(\\S+) is required$", "$1 is required"},
        {"^(\\S+) excludes (\\S+)$", "$1 excludes $2"},
        {"^(\\S+): (\\d+) required (\\S+) missing$", "$1: $3 missing"},
        {"^Could not convert: (.*)$", "could not read the value: $1"},
    };
    for (const auto& [pattern, english] : forms) {
        const std::regex form(pattern);
        if (std::regex_match(message, form))
            return std::regex_replace(message, form, H(english));
    }
    return message;
}

std::string OverviewLine(const Command& command) {
    const std::string synopsis = Synopsis(command);
    // The command line with its synopsis, then the summary folded six spaces in.
    return "  rovik " + command.name + (synopsis.empty() ? "" : " " + synopsis) + "\n" +
           Wrapped(H(command.summary), 6);
}

std::string Overview() {
    std::string text =
        H("Usage:") + " rovik " + H("COMMAND [ARGUMENTS]") + "\n\n" + H("Commands:") + "\n";
    for (const Command& command : Commands())
        text += OverviewLine(command);
    text += "\n" + H("The help of one command: rovik help COMMAND, or rovik COMMAND --help.") +
            "\n" + H("rovik --help prints this text, rovik --version the version.") + "\n\n" +
            H("Every command also takes:") + "\n" + "  -q, --quiet     " +
            H("print only errors (the data asked for still goes to stdout)") + "\n" +
            "  -v, --verbose   " + H("print more detail on stderr") + "\n" + "  -h, --help      " +
            H("print the command's help") + "\n\n" + H("Exit status (every command):") + "\n";
    text += StatusLines(CommonStatuses);
    text += H("Messages go to stderr whenever stdout carries data.") + "\n";
    return text;
}

std::string GroupHelp(const std::string& group) {
    std::string text = H("Usage:") + " rovik " + group + " " + H("SUBCOMMAND [ARGUMENTS]") +
                       "\n\n" + H("Subcommands:") + "\n";
    for (const std::string& member : GroupMembers(group))
        text += OverviewLine(*FindCommand(group + " " + member));
    text += "\nrovik " + group + " " + H("SUBCOMMAND --help prints the help of one.") + "\n";
    return text;
}

// An option's description in the help's right-hand column, from column 24 on:
// the English as it was folded by hand, the Russian folded here.
std::string OptionDescription(const std::string& english) {
    // Must match the column that CommandHelp pads the names to.
    constexpr std::size_t Column = 24;
    if (SpeaksRussian()) {
        std::string text = H(english);
        std::replace(text.begin(), text.end(), '\n', ' ');
        // Wrapped indents the first line as well; substr drops that indent because CommandHelp has
        // already padded its line.
        return Wrapped(text, Column).substr(Column);
    }
    std::string description = english;
    // Puts 24 spaces after each of the English text's own line breaks; end += 1 + Column jumps
    // past the spaces just inserted.
    for (std::size_t end = 0; (end = description.find('\n', end)) != std::string::npos;
         end += 1 + Column)
        description.insert(end + 1, std::string(Column, ' '));
    return description + "\n";
}

std::string CommandHelp(const Command& command) {
    bool quiet = false, verbose = false;
    const auto app = MakeApp(command, quiet, verbose);
    std::string text = H("Usage:") + " rovik " + command.name + " " + Synopsis(command) + "\n" +
                       Wrapped(H(command.summary), 0);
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
        // Names of up to 21 characters are padded to column 24. Longer names put the description
        // on the next line, starting at column 24.
        line += line.size() < 24 ? std::string(24 - line.size(), ' ') : "\n" + std::string(24, ' ');
        line += OptionDescription(option->get_description());
        (option->get_positional() && !option->nonpositional() ? arguments : options) += line;
    }
    if (!arguments.empty())
        text += "\n" + H("Arguments:") + "\n" + arguments;
    text += "\n" + H("Options:") + "\n" + options;
    text += "\n" + H("Example:") + "\n" + Indented(command.example);
    text += "\n" + H("Exit status:") + "\n";
    text += StatusLines(command.statuses.empty() ? CommonStatuses : command.statuses);
    return text;
}

// "Did you mean 'a' or 'b'?" on a line of its own; nothing without names.
std::string DidYouMean(const std::vector<std::string>& close) {
    std::string text;
    for (std::size_t i = 0; i < close.size(); ++i)
        text += (i == 0 ? H("Did you mean") + " " : " " + H("or") + " ") + "'" + close[i] + "'";
    // With no names the result is empty, not a lone "?".
    return close.empty() ? text : text + "?\n";
}

// "rovik: unknown command 'chek'" with the closest names, and where to look.
int UnknownWord(const std::string& prefix, const std::string& typed,
                const std::vector<std::string>& names, const std::string& helpLine) {
    // A word starting with '-' is reported as an unknown option, any other word as an unknown
    // command.
    std::string text = prefix + H(typed.rfind('-', 0) == 0 ? "unknown option" : "unknown command") +
                       " '" + typed + "'\n" + DidYouMean(Suggestions(typed, names));
    text += helpLine + "\n";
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
    // The first word has to be a command or a group.
    if (std::find(groups.begin(), groups.end(), words[0]) == groups.end())
        return UnknownWord("rovik help: ", words[0], groups, H("rovik --help lists the commands."));
    // A one-word command, with nothing after it, gets its own help.
    if (const Command* command = FindCommand(words[0]); command && words.size() == 1) {
        Print(stdout, CommandHelp(*command));
        return ExitSuccess;
    }
    if (words.size() == 1) {
        Print(stdout, GroupHelp(words[0]));
        return ExitSuccess;
    }
    // Otherwise the first two words name a subcommand. A plain command followed by another word
    // ends in UnknownWord with no members to suggest.
    if (const Command* command = FindCommand(words[0] + " " + words[1])) {
        Print(stdout, CommandHelp(*command));
        return ExitSuccess;
    }
    return UnknownWord("rovik help " + words[0] + ": ", words[1], GroupMembers(words[0]),
                       "rovik " + words[0] + " --help " + H("lists its subcommands."));
}

// The first word the command could not place: an unknown option with the
// command's closest ones, or an argument too many.
std::string UnexpectedWords(const CLI::App& app) {
    // The words the parser could not place. If there are none, only a general message is given.
    const std::vector<std::string> extras = app.remaining();
    if (extras.empty())
        return H("unexpected arguments") + "\n";
    const std::string& word = extras.front();
    if (word.size() < 2 || word[0] != '-')
        return H("unexpected argument") + " '" + word + "'\n";
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
    }
    // The part before any '=': "--prot=x" is looked up as "--prot", so "--port" is suggested.
    const std::string typed = word.substr(0, word.find('='));
    return H("unknown option") + " '" + typed + "'\n" + DidYouMean(Suggestions(typed, names));
}

int ParseAndRun(const Command& command, std::vector<std::string> arguments) {
    bool quiet = false, verbose = false;
    const auto app = MakeApp(command, quiet, verbose);
    const std::string usage = H("Usage:") + " rovik " + command.name + " " + Synopsis(command) +
                              "\n" + "rovik " + command.name + " --help " + H("tells more.") + "\n";
    try {
        // CLI11's overload taking a vector reads the arguments from its back, so they are passed
        // in reverse.
        std::reverse(arguments.begin(), arguments.end());
        app->parse(arguments);
    } catch (const CLI::CallForHelp&) {
        Print(stdout, CommandHelp(command));
        return ExitSuccess;
    } catch (const CLI::ExtrasError&) {
        Print(stderr, "rovik " + command.name + ": " + UnexpectedWords(*app) + usage);
        return ExitUsage;
    } catch (const CLI::ParseError& e) {
        Print(stderr, "rovik " + command.name + ": " + ParserMessage(e.what()) + "\n" + usage);
        return ExitUsage;
    }
    // -q and -v exclude each other, so at most one of them is set here.
    verbosity = quiet ? Verbosity::Quiet : verbose ? Verbosity::Verbose : Verbosity::Normal;
    SetCommandName(command.name);
    try {
        return command.run();
    } catch (const UsageError& e) {
        Print(stderr, "rovik " + command.name + ": " + H(e.what()) + "\n" + usage);
        return ExitUsage;
    } catch (const Exception& e) {
        PrintError(e.Message());
        // An Exception raised after Ctrl+C, such as a cancelled job, ends with 130 rather than 3.
        return Interrupted.load() ? ExitInterrupted : ExitFailure;
    }
}

} // namespace

Verbosity CurrentVerbosity() {
    return verbosity;
}

void AddValueOption(CLI::App& app, const std::string& names, std::optional<std::string>& target,
                    const std::string& valueName, const std::string& help) {
    // The lambda holds a reference to target, so target has to outlive the parse. If the option is
    // not given, target keeps its earlier value.
    app.add_option_function<std::string>(
           names, [&target](const std::string& value) { target = value; }, help)
        ->type_name(valueName);
}

int RunCommandLine(const std::vector<std::string>& words) {
    // No words at all: the overview goes to stderr with status 2, unlike --help, which prints it
    // to stdout with 0.
    if (words.empty()) {
        Print(stderr, Overview());
        return ExitUsage;
    }
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help")
        return ShowHelp(std::vector<std::string>(words.begin() + 1, words.end()));
    // --version is recognised only as the first word.
    if (words[0] == "--version") {
        std::printf("rovik %s\n", ROVIK_VERSION_TEXT);
        return ExitSuccess;
    }
    // Single-word commands are matched before groups.
    if (const Command* command = FindCommand(words[0]))
        return ParseAndRun(*command, std::vector<std::string>(words.begin() + 1, words.end()));

    const std::vector<std::string> top = TopWords();
    if (std::find(top.begin(), top.end(), words[0]) == top.end())
        return UnknownWord("rovik: ", words[0], top, H("rovik --help lists the commands."));
    // A group: its subcommands, asked for or not.
    const std::string& group = words[0];
    // A bare group name prints its subcommands to stderr with status 2; when --help was asked for,
    // they go to stdout with 0.
    if (words.size() == 1 || words[1] == "--help" || words[1] == "-h") {
        const bool asked = words.size() > 1;
        if (!asked)
            Print(stderr, "rovik " + group + ": " + H("which subcommand?") + "\n\n");
        Print(asked ? stdout : stderr, GroupHelp(group));
        return asked ? ExitSuccess : ExitUsage;
    }
    // The words after the subcommand go to its parser.
    if (const Command* command = FindCommand(group + " " + words[1]))
        return ParseAndRun(*command, std::vector<std::string>(words.begin() + 2, words.end()));
    return UnknownWord("rovik " + group + ": ", words[1], GroupMembers(group),
                       "rovik " + group + " --help " + H("lists its subcommands."));
}

} // namespace rovik::cli
