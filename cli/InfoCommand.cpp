// rovik info FILE... [--json]: the file manager's columns for each file.

#include "Cli.h"
#include "RecordingFiles.h"

#include "base/TextFormat.h"
#include "recordings/FileEntry.h"

#include <string>
#include <vector>

namespace rovik::cli {

namespace {

struct FlagName {
    std::uint8_t flag;
    const wchar_t* name;
};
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
    if (entry.Has(FileEntry::Unfinished))
        return L"запись не завершена (rovik repair завершает её)";
    if (entry.Has(FileEntry::Truncated))
        return L"файл обрезан: в нём меньше звука, чем указано в заголовке";
    return {};
}

std::string Number(std::uint64_t value) {
    return std::to_string(value);
}

std::string JsonArray(const std::vector<std::wstring>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + JsonString(items[i]);
    return out + "]";
}

std::vector<std::wstring> SplitList(const std::wstring& text) {
    std::vector<std::wstring> items;
    for (std::size_t start = 0; !text.empty();) {
        const auto comma = text.find(L", ", start);
        items.push_back(text.substr(start, comma - start));
        if (comma == std::wstring::npos)
            break;
        start = comma + 2;
    }
    return items;
}

std::string SourceJson(std::uint8_t bits) {
    return "{\"bits\":" + Number(bits) + ",\"text\":" + JsonString(SourceText(bits)) + "}";
}

std::string EntryJson(const FileEntry& entry) {
    std::string out = "{\"name\":" + JsonString(entry.name) + ",\"size\":" + Number(entry.size);
    if (entry.Has(FileEntry::FormatValid)) {
        const WaveFormat& f = entry.format;
        const wchar_t* encoding = EncodingName(f.formatTag);
        out += ",\"format\":{\"tag\":" + Number(f.formatTag) +
               ",\"encoding\":" + (encoding ? JsonString(encoding) : std::string("null")) +
               ",\"channels\":" + Number(f.channels) + ",\"rate\":" + Number(f.samplesPerSec) +
               ",\"bits\":" + Number(f.bitsPerSample) + ",\"blockAlign\":" + Number(f.blockAlign) +
               ",\"text\":" + JsonString(DescribeEntry(entry, ColumnFormat)) + "}";
    } else {
        out += ",\"format\":null";
    }
    out += ",\"duration\":" +
           (entry.Has(FileEntry::DurationKnown) ? Number(entry.duration) : std::string("null"));
    std::vector<std::wstring> flags;
    for (const auto& f : FlagNames)
        if (entry.Has(f.flag))
            flags.push_back(f.name);
    out += ",\"flags\":" + JsonArray(flags);
    if (entry.Has(FileEntry::MetadataPresent)) {
        const RecordingMetadata& m = entry.metadata;
        const auto start = RecordingStartTime(m);
        if (start) {
            const CalendarTime t = FileTimeToCalendar(*start);
            out += ",\"start\":" +
                   JsonString(FormatText(L"%04u-%02u-%02uT%02u:%02u:%02u", unsigned{t.year},
                                         unsigned{t.month}, unsigned{t.day}, unsigned{t.hour},
                                         unsigned{t.minute}, unsigned{t.second}));
        } else {
            out += ",\"start\":null";
        }
        out += ",\"serial\":" + Number(m.serialNumber) +
               ",\"parameters\":" + JsonArray(SplitList(ParametersText(m.parameters))) +
               ",\"parameterBits\":" + Number(m.parameters) +
               ",\"sources\":{\"left\":" + SourceJson(m.sourceLeft) +
               ",\"right\":" + SourceJson(m.sourceRight) + "}";
        if (entry.Has(FileEntry::Unrollable))
            out += ",\"ringStart\":" + Number(RingStart(m));
    }
    out += ",\"columns\":[";
    for (int column = 0; column < EntryColumnCount; ++column)
        out += (column ? "," : "") + JsonString(DescribeEntry(entry, column));
    return out + "]}";
}

int RunInfo(Arguments& args) {
    const bool json = args.TakeFlag("--json");
    const std::vector<std::string> names = args.Positionals();
    if (names.empty())
        throw UsageError("at least one FILE");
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
        if (json) {
            const std::string line = EntryJson(listed.entry);
            PrintLine(FromUtf8(line));
            continue;
        }
        if (!first)
            PrintLine(L"");
        first = false;
        for (int column = 0; column < EntryColumnCount; ++column) {
            const std::wstring text = DescribeEntry(listed.entry, column);
            if (!text.empty())
                PrintLine(std::wstring(EntryColumnHeading(column)) + L": " + text);
        }
        const std::wstring condition = ConditionText(listed.entry);
        if (!condition.empty())
            PrintLine(L"Состояние: " + condition);
    }
    return status;
}

const RegisterCommand reg{{"info", "FILE... [--json]",
                           "the file manager's columns for recordings (--json: one object per "
                           "line with name, size, format, duration, flags, start, serial, "
                           "parameters, sources)",
                           RunInfo}};

} // namespace

} // namespace rovik::cli
