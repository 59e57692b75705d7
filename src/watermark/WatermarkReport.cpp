#include "watermark/WatermarkDetector.h"

#include "base/Errors.h"

namespace rovik {

namespace {

constexpr std::uint32_t GapWindowsNeverRing = 4;
constexpr std::uint64_t MillisecondsPerSecond = 1000;

// Seconds from 1900-01-01 (the recorder's epoch) to 1970-01-01.
constexpr std::uint32_t RecorderToUnixSeconds = PosixEpochSeconds - RecorderEpochSeconds;
// The recorder's clock is shown as a 31-bit count of seconds from 1970.
constexpr std::uint32_t UnixSecondsMask = 0x7FFFFFFF;

// The text of the gap that ends where the fragment at `start` begins.
const wchar_t* GapText(const WatermarkInput& input, std::uint32_t prev, std::uint32_t start) {
    const std::uint32_t ringStart = input.ringStart;
    if (ringStart == NoRingStart)
        return NoWatermarksText;
    if (start - prev >= GapWindowsNeverRing * input.window)
        return NoWatermarksText;
    if (prev == 0)
        return ringStart == 0 ? CycleStartText : CycleContinueText;
    // A gap that does not reach the ring's seam, give or take one window.
    if (prev > static_cast<std::uint64_t>(ringStart) + input.window || start < ringStart)
        return NoWatermarksText;
    return CycleStartText;
}

std::wstring FragmentText(const WatermarkFragment& fragment) {
    return FormatText(L"%ls, \"%ls\", %d", FormatWatermarkTime(fragment.time).c_str(),
                      WatermarkIdText(fragment.id).c_str(), static_cast<int>(fragment.number));
}

} // namespace

std::vector<ReportRow> BuildFragmentReport(const WatermarkInput& input,
                                           const FragmentTable& table) {
    std::vector<ReportRow> rows;
    // What the data size claims beyond the end of the file is a row of its own.
    const std::uint32_t end = table.fileEnd ? *table.fileEnd : input.dataSize;
    const auto addMissingTail = [&] {
        if (end < input.dataSize)
            rows.push_back({end, input.dataSize, FileEndsEarlyText, std::nullopt});
    };
    if (table.count == 0) {
        if (end > 0)
            rows.push_back({0, end, NoWatermarksText, std::nullopt});
        addMissingTail();
        return rows;
    }
    std::uint32_t prev = 0;
    for (std::uint32_t i = 0; i < table.count && i < MaxWatermarkFragments; ++i) {
        const WatermarkFragment& entry = table.entries[i];
        if (entry.start > prev)
            rows.push_back({prev, entry.start, GapText(input, prev, entry.start), std::nullopt});
        rows.push_back({entry.start, entry.end, FragmentText(entry), entry});
        prev = entry.end;
    }
    if (static_cast<std::uint64_t>(prev) + input.window < end)
        rows.push_back({prev, end, NoWatermarksText, std::nullopt});
    addMissingTail();
    return rows;
}

std::wstring WatermarkIdText(const WatermarkId& id) {
    std::wstring text;
    for (const char c : id) {
        if (c == '\0')
            break;
        text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return text;
}

CalendarTime WatermarkCalendarTime(RecorderTime time) {
    const std::uint32_t unixSeconds = (time - RecorderToUnixSeconds) & UnixSecondsMask;
    return FileTimeToCalendar((unixSeconds + PosixEpochSeconds) * FileTimeUnitsPerSecond);
}

std::wstring FormatPosition(std::uint32_t position, std::uint32_t bytesPerSecond) {
    if (bytesPerSecond == 0)
        return FormatText(L"%02u:%02u:%02u.%03u", 0U, 0U, 0U, 0U);
    std::uint32_t seconds = position / bytesPerSecond;
    const std::uint64_t remainder = position - static_cast<std::uint64_t>(seconds) * bytesPerSecond;
    // Rounded to the nearest millisecond, a half rounding down.
    std::uint64_t milliseconds = 0;
    if (remainder > 0)
        milliseconds =
            (remainder * MillisecondsPerSecond + bytesPerSecond / 2 - 1) / bytesPerSecond;
    if (milliseconds == MillisecondsPerSecond) {
        ++seconds;
        milliseconds = 0;
    }
    return FormatText(L"%02u:%02u:%02u.%03u", seconds / SecondsPerHour,
                      (seconds % SecondsPerHour) / SecondsPerMinute, seconds % SecondsPerMinute,
                      static_cast<unsigned>(milliseconds));
}

} // namespace rovik
