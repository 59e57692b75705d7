/*
 * Renders values as JSON text at the moment they are built. JsonValue holds finished JSON text.
 * JsonObject appends "key":value members to an open "{" and adds the closing brace only in Text().
 * JsonArray joins items that are already rendered. Every string passes through JsonString, which
 * escapes its UTF-8 bytes. Dates go through IsoText as local wall-clock time plus a ±HH:MM offset
 * taken from tm_gmtoff, which mktime or localtime_r fill in.
 */
#include "Json.h"

#include "base/Errors.h"
#include "base/Unicode.h"

#include <cstdio>
#include <ctime>

namespace rovik::cli {

namespace {

// These long copies make the offset arithmetic in IsoText long, which matches its %02ld
// conversions.
constexpr long SecondsPerMinuteLong = SecondsPerMinute;
constexpr long SecondsPerHourLong = SecondsPerHour;

std::wstring DateTimeText(const CalendarTime& t, wchar_t separator) {
    return FormatText(L"%04u-%02u-%02u%lc%02u:%02u:%02u", unsigned{t.year}, unsigned{t.month},
                      unsigned{t.day}, static_cast<wint_t>(separator), unsigned{t.hour},
                      unsigned{t.minute}, unsigned{t.second});
}

// Splits the offset into a sign and its absolute value. For example, -12600 gives '-', 12600 /
// 3600 = 3 hours and 1800 / 60 = 30 minutes, so the text is "-03:30". An offset of zero gives
// "+00:00".
std::wstring IsoText(const CalendarTime& t, long offsetSeconds) {
    const wchar_t sign = offsetSeconds < 0 ? L'-' : L'+';
    const long offset = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    return DateTimeText(t, L'T') + FormatText(L"%lc%02ld:%02ld", static_cast<wint_t>(sign),
                                              offset / SecondsPerHourLong,
                                              offset % SecondsPerHourLong / SecondsPerMinuteLong);
}

} // namespace

JsonValue::JsonValue(const std::wstring& text) : text_(JsonString(text)) {}

JsonValue::JsonValue(const char* word) : text_(JsonString(FromUtf8(word))) {}

// Stores the text without escaping, so the caller must pass text that is already valid JSON.
JsonValue JsonValue::Raw(std::string json) {
    JsonValue value;
    value.text_ = std::move(json);
    return value;
}

// Adding to a fresh object makes "type" the first key of every record.
JsonObject::JsonObject(const char* type) {
    Add("type", type);
}

JsonObject& JsonObject::Add(const char* key, const JsonValue& value) {
    // text_ is only "{" until the first member is added, so a comma goes only before the second
    // and later members.
    if (text_.size() > 1)
        text_ += ",";
    text_ += JsonString(FromUtf8(key)) + ":" + value.Text();
    return *this;
}

JsonValue JsonArray(const std::vector<JsonValue>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + items[i].Text();
    return JsonValue::Raw(out + "]");
}

std::string JsonString(const std::wstring& text) {
    std::string out = "\"";
    for (const unsigned char c : ToUtf8(text)) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::wstring IsoLocalDateTime(const CalendarTime& local) {
    std::tm tm = ToTm(local);
    // mktime settles the offset in force at that wall-clock time (tm_gmtoff).
    if (std::mktime(&tm) == static_cast<std::time_t>(-1))
        tm.tm_gmtoff = 0;
    // A failed mktime leaves the offset at 0, so the date is still printed, with "+00:00".
    return IsoText(local, tm.tm_gmtoff);
}

// Dividing by FileTimeUnitsPerSecond drops the sub-second part. Subtracting PosixEpochSeconds
// moves the count onto the time_t epoch, and localtime_r then gives the local calendar time and
// its offset.
std::wstring IsoFileTime(FileTime utc) {
    const std::time_t seconds =
        static_cast<std::time_t>(static_cast<std::int64_t>(utc / FileTimeUnitsPerSecond) -
                                 static_cast<std::int64_t>(PosixEpochSeconds));
    std::tm tm{};
    ::localtime_r(&seconds, &tm);
    CalendarTime local;
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar numbers.
    local.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    local.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    local.day = static_cast<std::uint16_t>(tm.tm_mday);
    local.hour = static_cast<std::uint16_t>(tm.tm_hour);
    local.minute = static_cast<std::uint16_t>(tm.tm_min);
    local.second = static_cast<std::uint16_t>(tm.tm_sec);
    return IsoText(local, tm.tm_gmtoff);
}

std::wstring PlainDateTime(const CalendarTime& local) {
    return DateTimeText(local, L' ');
}

void PrintJsonLine(const JsonObject& record) {
    // The record's UTF-8 bytes are written as they are, with no wide-character conversion.
    const std::string line = record.Text() + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

} // namespace rovik::cli
