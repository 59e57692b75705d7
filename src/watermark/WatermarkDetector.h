#pragma once

// The watermark detector: finds every valid frame of the recorder's fragile
// watermark in a recording, groups consecutive frames into fragments and turns
// them into report rows with labelled gaps.
//
// Use: construct with the file's path (that prepares the scan and throws when the
// file cannot be checked), run ScanWatermarks on a worker thread with a Progress
// that the watcher polls meanwhile, and build the report once the worker has ended.

#include "base/BinaryFile.h"
#include "base/Progress.h"
#include "base/TextFormat.h"
#include "watermark/WatermarkScheme.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rovik {

class RiffChunkReader;

// The user-visible texts of the report.
extern const wchar_t* const NoWatermarksText;  // "Водяные знаки не найдены"
extern const wchar_t* const CycleStartText;    // "Начало цикла записи"
extern const wchar_t* const CycleContinueText; // "Продолжение цикла записи"
extern const wchar_t* const FileEndsEarlyText; // the tail that the data size claims beyond the file

// RingStart of a file that is not a ring recording (−1 as a 32-bit number).
constexpr std::uint32_t NoRingStart = 0xFFFFFFFF;
// At most this many fragments are recorded; the rest of the file is one row.
constexpr std::uint32_t MaxWatermarkFragments = 50;

// What the header says: sample width S in bytes, window W in bytes, average bytes
// per second, data size D and the ring start (a byte position in the file).
struct WatermarkInput {
    std::uint32_t sampleWidth = 0;
    std::uint32_t window = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t ringStart = NoRingStart;
};

// A run of consecutive valid frames; positions are bytes into the data.
struct WatermarkFragment {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    RecorderTime time = 0; // of the fragment's first frame
    std::uint16_t number = 0;
    WatermarkId id{};

    bool operator==(const WatermarkFragment&) const = default;
};

struct FragmentTable {
    std::array<WatermarkFragment, MaxWatermarkFragments> entries{};
    std::uint32_t count = 0; // closed entries
    // Set when the file ends before its data size: the data bytes it holds.
    std::optional<std::uint32_t> fileEnd;
};

// One line of the report: a fragment or a labelled gap.
struct ReportRow {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::wstring text;
    std::optional<WatermarkFragment> fragment; // set for fragment rows

    // Written out: clang 14 cannot default a comparison through std::optional here.
    bool operator==(const ReportRow& other) const {
        return begin == other.begin && end == other.end && text == other.text &&
               fragment.has_value() == other.fragment.has_value() &&
               (!fragment || *fragment == *other.fragment);
    }
};

// A row that says audio is missing or unmarked: a gap, a recording without
// watermarks or the tail of a file cut short (the seam of a ring is no damage).
inline bool IsDamageRow(const ReportRow& row) {
    return !row.fragment && row.text != CycleStartText && row.text != CycleContinueText;
}

// Reads the RIFF header and the "fmt " chunk from the file's start. Throws
// TextException(NoWatermarksText) when the file is not a RIFF WAVE file with
// "fmt " first and 8-, 16- or 24-bit samples.
void ParseWaveHeader(RiffChunkReader& chunks, WatermarkInput& input);
// Walks the chunks after "fmt " to "data", taking the ring start from the
// recorder's metadata on the way; leaves the file at the first audio byte.
// Throws TextException(NoWatermarksText) when there is no data chunk.
void FindDataChunk(RiffChunkReader& chunks, WatermarkInput& input);

// The report rows for a finished scan.
std::vector<ReportRow> BuildFragmentReport(const WatermarkInput& input, const FragmentTable& table);

// A frame's identifier as text: its bytes up to the first zero, at most eight.
std::wstring WatermarkIdText(const WatermarkId& id);
// A frame's time stamp as the report shows it: the locale's short date and the
// time with seconds.
std::wstring FormatWatermarkTime(RecorderTime time);
// The calendar time the report shows for a frame's time stamp.
CalendarTime WatermarkCalendarTime(RecorderTime time);
// A byte position of the data as "hh:mm:ss.mmm" at the given bytes per second.
std::wstring FormatPosition(std::uint32_t position, std::uint32_t bytesPerSecond);

class WatermarkDetector {
public:
    // Opens the file and reads its headers; throws FileException when it cannot
    // be opened and TextException(NoWatermarksText) when it cannot be checked.
    explicit WatermarkDetector(const std::wstring& path);
    // The same on a file that is already open (a file in memory for fuzzing).
    explicit WatermarkDetector(std::unique_ptr<RandomAccessFile> file);
    WatermarkDetector(const WatermarkDetector&) = delete;
    WatermarkDetector& operator=(const WatermarkDetector&) = delete;

    // Runs the scan to the end of the data, a short read or a cancel request,
    // which it notices before each window. The total of progress is the data
    // size, the done count the data bytes scanned so far (the data size when the
    // scan ran to the end). Never throws an Exception: its text becomes the
    // progress's error text.
    void ScanWatermarks(Progress& progress);

    const WatermarkInput& Input() const { return input_; }
    // Valid once the scan has ended.
    const FragmentTable& Fragments() const { return table_; }
    std::vector<ReportRow> BuildFragmentReport() const {
        return rovik::BuildFragmentReport(input_, table_);
    }

private:
    std::unique_ptr<RandomAccessFile> file_;
    WatermarkInput input_;
    FragmentTable table_;
    std::array<std::uint8_t, MaxWatermarkWindow> window_{};
};

} // namespace rovik
