#pragma once

// rovik's --json output: JSON Lines, one object per line on stdout, each with a
// "type" first. Every command writes through these few pieces so that escaping,
// numbers and dates are the same everywhere; README and rovik(1) list the types.
//
//   PrintJsonLine(JsonObject("verify").Add("file", path).Add("verdict", "authentic"));

#include "base/TextFormat.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace rovik::cli {

// A value already written as JSON text.
class JsonValue {
public:
    JsonValue(std::nullptr_t) : text_("null") {}
    JsonValue(bool value) : text_(value ? "true" : "false") {}
    template <typename T,
              std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                   !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t>,
                               int> = 0>
    JsonValue(T value) : text_(std::to_string(value)) {}
    JsonValue(const std::wstring& text);
    JsonValue(const wchar_t* text) : JsonValue(std::wstring(text)) {}
    // ASCII words of the schema ("authentic", "fragment").
    JsonValue(const char* word);
    template <typename T>
    JsonValue(const std::optional<T>& value)
        : JsonValue(value ? JsonValue(*value) : JsonValue(nullptr)) {}
    // A pointer of any other kind would quietly turn into a bool.
    template <typename T> JsonValue(const T*) = delete;

    static JsonValue Raw(std::string json);
    const std::string& Text() const { return text_; }

private:
    JsonValue() = default;
    std::string text_;
};

class JsonObject {
public:
    JsonObject() = default;
    // A record: "type" comes first.
    explicit JsonObject(const char* type);

    JsonObject& Add(const char* key, const JsonValue& value);
    std::string Text() const { return text_ + "}"; }
    operator JsonValue() const { return JsonValue::Raw(Text()); }

private:
    std::string text_ = "{";
};

JsonValue JsonArray(const std::vector<JsonValue>& items);

// A JSON string: UTF-8 with the characters JSON requires escaped.
std::string JsonString(const std::wstring& text);

// The one date form of the output: ISO 8601 with the local time zone's offset at
// that moment, "2026-03-05T14:07:09+03:00". The recorder's clock and its
// watermarks keep the PC's local wall-clock time without a zone; the offset is
// that of the machine rovik runs on, for that date.
std::wstring IsoLocalDateTime(const CalendarTime& local);
// A file time (UTC) in the same form, as local time.
std::wstring IsoFileTime(FileTime utc);
// The recorder clock's plain form, "2026-03-05 14:07:09", which `device clock
// --set` also takes.
std::wstring PlainDateTime(const CalendarTime& local);

// Writes the record and a line feed to stdout.
void PrintJsonLine(const JsonObject& record);

} // namespace rovik::cli
