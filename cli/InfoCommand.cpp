// rovik info FILE... [--json]: the file manager's columns for each file.

#include "Cli.h"
#include "Json.h"
#include "Language.h"
#include "RecordingFiles.h"

#include "base/TextFormat.h"
#include "recordings/FileEntry.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace rovik::cli {

namespace {

// Pairs a FileEntry flag bit with the name it is given in the --json "flags" array.
struct FlagName {
    std::uint8_t flag;
    const wchar_t* name;
};
// EntryJson walks this table in order, so this order is the order of the names in "flags". A bit
// that is not listed here never appears in that array.
constexpr FlagName FlagNames[] = {
    {FileEntry::FormatValid, L"FormatValid"},
    {FileEntry::DurationKnown, L"DurationKnown"},
    {FileEntry::MetadataPresent, L"MetadataPresent"},
    {FileEntry::Unrollable, L"Unrollable"},
    {FileEntry::IconKnown, L"IconKnown"},
    {FileEntry::Truncated, L"Truncated"},
    {FileEntry::Unfinished, L"Unfinished"},
};

// What is wrong with a recording whose header promises more than the file holds.
std::wstring ConditionText(const FileEntry& entry) {
    // Unfinished is tested before Truncated, so an entry with both bits gets only the unfinished
    // text. An entry with neither bit gets an empty string, which RunInfo takes as "print no
    // condition line".
    if (entry.Has(FileEntry::Unfinished))
        return Tr(L"запись не завершена (rovik repair завершает её)");
    if (entry.Has(FileEntry::Truncated))
        return Tr(L"файл обрезан: в нём меньше звука, чем указано в заголовке");
    return {};
}

// Cuts text at each ", " separator. For example, "a, b" finds the comma at 1, pushes "a", moves
// start to 3, finds no further separator and pushes "b". The last item takes the rest of the text,
// because substr's count of npos - start reaches the end.
std::vector<std::wstring> SplitList(const std::wstring& text) {
    std::vector<std::wstring> items;
    // The empty check gives an empty vector for an empty text, rather than a vector holding one
    // empty item.
    for (std::size_t start = 0; !text.empty();) {
        const auto comma = text.find(L", ", start);
        items.push_back(text.substr(start, comma - start));
        if (comma == std::wstring::npos)
            break;
        start = comma + 2;
    }
    return items;
}

JsonValue TextArray(const std::vector<std::wstring>& texts) {
    return JsonArray(std::vector<JsonValue>(texts.begin(), texts.end()));
}

// Writes a source both as its raw bits and as SourceText's reading of them, so a consumer can use
// either.
JsonValue SourceJson(std::uint8_t bits) {
    return JsonObject().Add("bits", bits).Add("text", SourceText(bits));
}

// Returns JSON null when FormatValid is not set, so no format field is written until it is known
// to be valid. The encoding is also null when EncodingName returns no name for the tag.
JsonValue FormatJson(const FileEntry& entry) {
    if (!entry.Has(FileEntry::FormatValid))
        return nullptr;
    const WaveFormat& f = entry.format;
    const wchar_t* encoding = EncodingName(f.formatTag);
    return JsonObject()
        .Add("tag", f.formatTag)
        .Add("encoding", encoding ? JsonValue(Tr(encoding)) : JsonValue(nullptr))
        .Add("channels", f.channels)
        .Add("rate", f.samplesPerSec)
        .Add("bits", f.bitsPerSample)
        .Add("blockAlign", f.blockAlign)
        .Add("text", DescribeEntry(entry, ColumnFormat));
}

// Builds one "recording" record. The keys come out in the order of the Add calls. The metadata
// keys are added only when MetadataPresent is set, so they are absent, not null, otherwise.
// ringStart is added only when Unrollable is also set.
JsonObject EntryJson(const std::wstring& path, const FileEntry& entry) {
    JsonObject out("recording");
    out.Add("file", path)
        .Add("size", entry.size)
        .Add("created", IsoFileTime(entry.creationTime))
        .Add("format", FormatJson(entry))
        .Add("duration",
             entry.Has(FileEntry::DurationKnown) ? JsonValue(entry.duration) : JsonValue(nullptr));
    std::vector<JsonValue> flags;
    for (const auto& f : FlagNames)
        if (entry.Has(f.flag))
            flags.push_back(f.name);
    out.Add("flags", JsonArray(flags));
    if (entry.Has(FileEntry::MetadataPresent)) {
        const RecordingMetadata& m = entry.metadata;
        // When RecordingStartTime has no value, "start" is written as null rather than left out.
        const auto start = RecordingStartTime(m);
        out.Add("start", start ? JsonValue(IsoLocalDateTime(FileTimeToCalendar(*start)))
                               : JsonValue(nullptr))
            .Add("serial", m.serialNumber)
            .Add("parameters", TextArray(SplitList(ParametersText(m.parameters))))
            .Add("parameterBits", m.parameters)
            .Add("sources", JsonObject()
                                .Add("left", SourceJson(m.sourceLeft))
                                .Add("right", SourceJson(m.sourceRight)));
        if (entry.Has(FileEntry::Unrollable))
            out.Add("ringStart", RingStart(m));
    }
    // Unlike the text output, this array keeps every column, empty ones included, so index i is
    // always column i.
    std::vector<std::wstring> columns;
    for (int column = 0; column < EntryColumnCount; ++column)
        columns.push_back(DescribeEntry(entry, column));
    return out.Add("columns", TextArray(columns));
}

std::vector<std::string> names;
bool json = false;

// Each name is read on its own. A read failure prints the error, sets a failure status and moves
// on, so the other files are still shown.
int RunInfo() {
    RefuseStdin(names);
    int status = ExitSuccess;
    bool first = true;
    for (const auto& name : names) {
        ListedFile listed;
        try {
            listed = ListFile(name);
        } catch (const Exception& e) {
            PrintError(e.Message());
            status = ExitFailure;
            continue;
        }
        // In JSON mode each file is one line with no blank separator, and first is left untouched.
        if (json) {
            PrintJsonLine(EntryJson(PathFromNative(name), listed.entry));
            continue;
        }
        // The blank line goes only between two text records, never before the first.
        if (!first)
            PrintLine(L"");
        first = false;
        for (int column = 0; column < EntryColumnCount; ++column) {
            const std::wstring text = DescribeEntry(listed.entry, column);
            // Columns with an empty text are skipped in text mode.
            if (!text.empty())
                PrintLine(Tr(EntryColumnHeading(column)) + L": " + text);
        }
        const std::wstring condition = ConditionText(listed.entry);
        if (!condition.empty())
            PrintLine(Tr(L"Состояние: ") + condition);
    }
    return status;
}

void Define(CLI::App& app) {
    app.add_option("FILE", names, "the recordings")->required();
    app.add_flag("--json", json,
                 "JSON Lines: a recording record per file (file, size, created,\n"
                 "format, duration, flags, start, serial, parameters, sources)");
}

const RegisterCommand reg{{"info",
                           "the file manager's columns for recordings (--json: one record per "
                           "file with file, size, created, format, duration, flags, start, "
                           "serial, parameters, sources)",
                           Define, RunInfo, "rovik info rec.wav ring.rng\nrovik info --json *.wav",
                           "0    every file was read\n"
                           "2    a wrong command line\n"
                           "3    a file could not be read (the others are still shown)"}};

} // namespace

} // namespace rovik::cli
