#include "watermark/WatermarkDetector.h"

#include "WatermarkEmbedder.h"
#include "base/Errors.h"
#include "base/MemoryFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace rovik {
namespace {

using wmembed::EmbedOptions;
using wmembed::WriteWatermarkedRecording;

// A report row reduced to what the edits decide: positions, and the gap's text
// or "F" for a fragment.
using Row = std::tuple<std::uint32_t, std::uint32_t, std::wstring>;
const std::wstring F = L"F";
const std::wstring None = NoWatermarksText;
const std::wstring Start = CycleStartText;
const std::wstring Continue = CycleContinueText;
const std::wstring EndsEarly = FileEndsEarlyText;

std::vector<Row> Layout(const std::vector<ReportRow>& rows) {
    std::vector<Row> out;
    for (const ReportRow& row : rows)
        out.emplace_back(row.begin, row.end, row.fragment ? F : row.text);
    return out;
}

struct ScanResult {
    WatermarkInput input;
    std::vector<ReportRow> rows;
    std::uint32_t position = 0;
    std::wstring error;
};

ScanResult Scan(const std::wstring& path) {
    WatermarkDetector detector(path);
    Progress progress;
    detector.ScanWatermarks(progress);
    EXPECT_EQ(progress.Total(), detector.Input().dataSize);
    return {detector.Input(), detector.BuildFragmentReport(),
            static_cast<std::uint32_t>(progress.Done()), progress.ErrorText()};
}

ScanResult EmbedAndScan(const EmbedOptions& options) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"recording.wav");
    WriteWatermarkedRecording(path, options);
    return Scan(path);
}

// Silent audio, and frame contents (time, identifiers, number, frame numbers up
// to 62) without a run of six one bits: nothing but a frame's start looks like
// a flag, so the positions below follow from the frames alone.
EmbedOptions Recording(std::uint32_t bits, std::uint32_t windows, std::uint32_t extra = 0) {
    EmbedOptions options;
    options.bitsPerSample = bits;
    options.dataBytes = windows * WatermarkWindowBytes(bits / 8) + extra;
    options.audio = wmembed::Audio::Silence;
    options.startTime = 3'446'607'900U; // 2009-03-21 07:05:00
    options.number = 15001;
    options.foreignId = {'R', 'O', 'V', 'I', 'K', '-', '1', '6'};
    return options;
}

std::wstring FragmentText(RecorderTime time, const wchar_t* id = L"ROVIK-15", int number = 15001) {
    return FormatText(L"%ls, \"%ls\", %d", FormatWatermarkTime(time).c_str(), id, number);
}

class WatermarkWidths : public testing::TestWithParam<std::uint32_t> {
protected:
    std::uint32_t S() const { return GetParam() / 8; }
    std::uint32_t W() const { return WatermarkWindowBytes(S()); }
};

INSTANTIATE_TEST_SUITE_P(Bits, WatermarkWidths, testing::Values(8U, 16U, 24U));

TEST_P(WatermarkWidths, IntactRecordingIsOneFragmentInMonoAndStereo) {
    for (const std::uint32_t channels : {1U, 2U}) {
        EmbedOptions options = Recording(GetParam(), 40, 12 * S());
        options.channels = channels;
        options.audio = wmembed::Audio::Tone;
        const ScanResult scan = EmbedAndScan(options);
        EXPECT_EQ(scan.input.sampleWidth, S());
        EXPECT_EQ(scan.input.window, W());
        EXPECT_EQ(scan.input.bytesPerSecond, 8000 * S() * channels);
        EXPECT_EQ(scan.input.ringStart, NoRingStart);
        EXPECT_EQ(scan.position, options.dataBytes);
        ASSERT_EQ(scan.rows.size(), 1U) << channels;
        EXPECT_EQ(scan.rows[0].begin, 0U);
        EXPECT_EQ(scan.rows[0].end, 40 * W());
        EXPECT_EQ(scan.rows[0].text, FragmentText(options.startTime));
        EXPECT_TRUE(scan.error.empty());
    }
}

// Window 10 spoiled two ways that each leave a flag at its start: the fragment
// ends there; the scan keeps the window's last eight samples, finds window 11's
// flag behind them and reads the rest of window 11, so the next fragment starts
// eight samples before the end of window 11.
TEST_P(WatermarkWidths, SpoiledFrameEndsFragmentAndNextFrameOpensOne) {
    // At 200 samples per second every window has a time stamp of its own.
    constexpr std::uint32_t Rate = 200;
    EmbedOptions flipped = Recording(GetParam(), 40);
    flipped.sampleRate = Rate;
    flipped.flips.push_back({10 * W() + W() - S(), 7}); // an audio bit of the last sample
    EmbedOptions foreign = Recording(GetParam(), 40);
    foreign.sampleRate = Rate;
    foreign.foreignWindows = {10};

    for (const EmbedOptions& options : {flipped, foreign}) {
        const ScanResult scan = EmbedAndScan(options);
        const std::uint32_t next = 12 * W() - 8 * S();
        EXPECT_EQ(
            Layout(scan.rows),
            (std::vector<Row>{{0, 10 * W(), F}, {10 * W(), next, None}, {next, 40 * W(), F}}));
        ASSERT_EQ(scan.rows.size(), 3U);
        EXPECT_EQ(scan.rows[0].text, FragmentText(options.startTime));
        // The new fragment shows the time stamp of window 11, its first valid frame.
        EXPECT_EQ(scan.rows[2].text, FragmentText(options.startTime + 11 * W() / (Rate * S())));
    }
}

TEST_P(WatermarkWidths, FrameNumberJumpGivesAdjacentFragments) {
    EmbedOptions options = Recording(GetParam(), 40);
    options.splices.push_back({10, 5});
    const ScanResult scan = EmbedAndScan(options);
    EXPECT_EQ(Layout(scan.rows), (std::vector<Row>{{0, 10 * W(), F}, {10 * W(), 40 * W(), F}}));
}

// A cut of 16 samples behind window 10's frame: window 11's frame moves into
// window 10, where the scan finds it; the fragment it opens starts where window
// 10 ends and runs to the end of the shortened data.
TEST_P(WatermarkWidths, CutBytesBreakOneWindow) {
    EmbedOptions options = Recording(GetParam(), 40);
    const std::uint32_t length = 16 * S();
    options.cuts.push_back({10 * W() + 200 * S(), length});
    const ScanResult scan = EmbedAndScan(options);
    EXPECT_EQ(scan.input.dataSize, 40 * W() - length);
    EXPECT_EQ(Layout(scan.rows),
              (std::vector<Row>{
                  {0, 10 * W(), F}, {10 * W(), 11 * W(), None}, {11 * W(), 40 * W() - length, F}}));
}

class WatermarkRing : public testing::Test {
protected:
    static constexpr std::uint32_t S = 2;
    static constexpr std::uint32_t W = 512;
    static constexpr std::uint32_t DataOffset = 80;
};

// The recorder wrapped round: the data starts with the newest lap, whose first
// frame the descrambler cannot read (its history lies at the end of the file),
// and the seam sits inside window 20.
TEST_F(WatermarkRing, SeamAndWrappedStartAreLabelled) {
    EmbedOptions options = Recording(16, 40);
    options.ringStart = DataOffset + 20 * W + 100;
    const ScanResult scan = EmbedAndScan(options);
    EXPECT_EQ(scan.input.ringStart, DataOffset + 20 * W + 100);
    const std::uint32_t first = 2 * W - 8 * S;
    const std::uint32_t afterSeam = 22 * W - 8 * S;
    EXPECT_EQ(Layout(scan.rows), (std::vector<Row>{{0, first, Continue},
                                                   {first, 20 * W, F},
                                                   {20 * W, afterSeam, Start},
                                                   {afterSeam, 40 * W, F}}));
    // The newer lap before the seam shows the later time.
    ASSERT_EQ(scan.rows.size(), 4U);
    EXPECT_EQ(scan.rows[1].text, FragmentText(options.startTime + (40 + 2) * W / 16000));
    EXPECT_EQ(scan.rows[3].text, FragmentText(options.startTime + 22 * W / 16000));
}

// A gap at the start of the data: the ring start decides its label.
TEST_F(WatermarkRing, GapAtTheStartOfTheData) {
    struct Case {
        std::optional<std::uint32_t> ringStart;
        bool metadata;
        std::wstring text;
    };
    const Case cases[] = {
        {0, true, Start},                      // ring recording, not wrapped
        {DataOffset + 10 * W, true, Continue}, // the seam lies elsewhere
        {std::nullopt, true, None},            // metadata without the ring flag
        {std::nullopt, false, None},           // no metadata at all
    };
    for (const Case& c : cases) {
        EmbedOptions options = Recording(16, 40);
        options.ringStart = c.ringStart;
        options.wrapRing = false;
        options.metadata = c.metadata;
        options.flips.push_back({W - S, 7});
        const ScanResult scan = EmbedAndScan(options);
        const std::uint32_t first = 2 * W - 8 * S;
        EXPECT_EQ(Layout(scan.rows), (std::vector<Row>{{0, first, c.text}, {first, 40 * W, F}}))
            << c.ringStart.value_or(NoRingStart) << " " << c.metadata;
    }
}

// Gaps of 4 W - 8 S, 3 W and exactly 4 W around a ring start that lies inside
// them. Foreign frames keep the windows aligned (the gap ends eight samples
// before a window's end); a cut in the gap's last window moves the next frame
// into it, so the gap ends exactly at that window's end.
TEST_F(WatermarkRing, GapOfFourWindowsIsNeverTheSeam) {
    struct Case {
        std::vector<std::uint32_t> foreign;
        std::optional<std::uint32_t> cutWindow;
        std::uint32_t gapEnd;
        std::wstring text;
    };
    const Case cases[] = {
        {{10, 11, 12}, std::nullopt, 14 * W - 8 * S, Start},
        {{10, 11}, 12, 13 * W, Start},
        {{10, 11, 12}, 13, 14 * W, None},
    };
    for (const Case& c : cases) {
        EmbedOptions options = Recording(16, 40);
        options.ringStart = DataOffset + 10 * W;
        options.wrapRing = false;
        options.foreignWindows = c.foreign;
        std::uint32_t end = 40 * W;
        if (c.cutWindow) {
            options.cuts.push_back({*c.cutWindow * W + 200 * S, 16 * S});
            end -= 16 * S;
        }
        const ScanResult scan = EmbedAndScan(options);
        EXPECT_EQ(
            Layout(scan.rows),
            (std::vector<Row>{{0, 10 * W, F}, {10 * W, c.gapEnd, c.text}, {c.gapEnd, end, F}}))
            << c.gapEnd;
    }
}

// The last fragment ends W bytes before the end of the data: no final row; one
// sample further from it: a final row.
TEST_P(WatermarkWidths, FinalRowOnlyWhenMoreThanOneWindowIsLeft) {
    for (const std::uint32_t extra : {0U, S()}) {
        EmbedOptions options = Recording(GetParam(), 40, extra);
        options.foreignWindows = {39};
        const ScanResult scan = EmbedAndScan(options);
        std::vector<Row> expected{{0, 39 * W(), F}};
        if (extra > 0)
            expected.emplace_back(39 * W(), 40 * W() + extra, None);
        EXPECT_EQ(Layout(scan.rows), expected) << extra;
    }
}

TEST(WatermarkDetector, FiftyFragmentsAtMostThenOneFinalRow) {
    EmbedOptions options = Recording(16, 70);
    for (std::uint32_t window = 1; window <= 60; ++window)
        options.splices.push_back({window, 1});
    const ScanResult scan = EmbedAndScan(options);
    std::vector<Row> expected;
    for (std::uint32_t i = 0; i < MaxWatermarkFragments; ++i)
        expected.emplace_back(i * 512, (i + 1) * 512, F);
    expected.emplace_back(50 * 512, 70 * 512, None);
    EXPECT_EQ(Layout(scan.rows), expected);
}

TEST(WatermarkDetector, RecordingWithoutWatermarkIsOneRow) {
    EmbedOptions options = Recording(16, 40, 100);
    options.frames = false;
    options.audio = wmembed::Audio::Noise;
    const ScanResult scan = EmbedAndScan(options);
    EXPECT_EQ(Layout(scan.rows), (std::vector<Row>{{0, 40 * 512 + 100, None}}));
    EXPECT_EQ(scan.position, 40U * 512 + 100);
}

// A "data" size beyond the end of the file: the scan stops at the short read,
// before the data size; the fragment still open then ends there, and what the
// header claims beyond the file is a row of its own.
TEST(WatermarkDetector, DataLongerThanFileEndsAtShortRead) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"cut-off.wav");
    EmbedOptions options = Recording(16, 40);
    options.foreignWindows = {10};
    const wmembed::EmbedResult written = WriteWatermarkedRecording(path, options);
    {
        BinaryFile file(path, FileAccess::ReadWriteExisting);
        file.Seek(static_cast<std::int32_t>(written.dataOffset - 4), SeekMethod::Begin);
        const std::uint32_t longer = 100 * 512;
        file.WriteExact(&longer, 4);
    }
    const ScanResult scan = Scan(path);
    EXPECT_LT(scan.position, 100U * 512);
    EXPECT_TRUE(scan.error.empty());
    ASSERT_EQ(scan.rows.size(), 4U);
    const std::uint32_t second = scan.rows[2].begin;
    EXPECT_EQ(Layout(scan.rows), (std::vector<Row>{{0, 10 * 512, F},
                                                   {10 * 512, second, None},
                                                   {second, 40 * 512, F},
                                                   {40 * 512, 100 * 512, EndsEarly}}));
}

// Data that claims more than the file holds, cut inside a window: the fragment
// open at the short read keeps everything up to the last whole window, the
// missing tail is reported from the file's last byte on, and the file is only
// read.
TEST_P(WatermarkWidths, TruncatedFileKeepsOpenFragmentAndReportsMissingTail) {
    test::TempDir dir;
    const std::wstring whole = dir.File(L"whole.wav");
    const wmembed::EmbedResult written =
        WriteWatermarkedRecording(whole, Recording(GetParam(), 40));
    std::string bytes = test::TempDir::ReadAll(whole);
    const std::uint32_t claimed = 100 * W();
    std::memcpy(bytes.data() + written.dataOffset - 4, &claimed, 4);
    const std::uint32_t held = 30 * W() + W() / 2;
    bytes.resize(written.dataOffset + held);
    const std::wstring path = dir.WriteFile(L"cut-off.wav", bytes);

    const ScanResult scan = Scan(path);
    EXPECT_TRUE(scan.error.empty());
    EXPECT_EQ(Layout(scan.rows), (std::vector<Row>{{0, 30 * W(), F}, {held, claimed, EndsEarly}}));
    EXPECT_EQ(scan.rows[0].text, FragmentText(3'446'607'900U));
    EXPECT_EQ(test::TempDir::ReadAll(path), bytes);
}

// A file whose reads fail once they reach a given byte, as a bad sector does.
class FailingFile : public MemoryFile {
public:
    FailingFile(std::vector<std::uint8_t> bytes, std::int64_t failAt)
        : MemoryFile(L"failing.wav", std::move(bytes)), failAt_(failAt) {}
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        if (Tell64() + count > failAt_)
            throw FileException(FileOperation::Read, Name(), 5);
        return MemoryFile::Read(buffer, count);
    }

private:
    std::int64_t failAt_;
};

// The scan reads ahead in large pieces; a piece that fails is read again window
// by window, so the scan stops at the window that holds the bad byte, as it
// would reading each window on its own, with the system's error.
TEST(WatermarkDetector, ReadErrorStopsAtTheWindowThatHoldsIt) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"long.wav");
    const wmembed::EmbedResult written = WriteWatermarkedRecording(path, Recording(16, 2000));
    const std::string bytes = test::TempDir::ReadAll(path);
    for (const std::uint32_t badWindow : {0U, 1U, 700U, 1999U}) {
        SCOPED_TRACE(badWindow);
        const std::int64_t failAt = written.dataOffset + badWindow * 512 + 100;
        WatermarkDetector detector(std::make_unique<FailingFile>(
            std::vector<std::uint8_t>(bytes.begin(), bytes.end()), failAt));
        Progress progress;
        detector.ScanWatermarks(progress);
        EXPECT_EQ(progress.Done(), badWindow * 512);
        EXPECT_FALSE(progress.ErrorText().empty());
    }
}

TEST(WatermarkDetector, StopFlagEndsScanBeforeTheFirstWindow) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"stopped.wav");
    WriteWatermarkedRecording(path, Recording(16, 40));
    WatermarkDetector detector(path);
    Progress progress;
    progress.RequestCancel();
    detector.ScanWatermarks(progress);
    EXPECT_EQ(progress.Done(), 0U);
    EXPECT_EQ(detector.Fragments().count, 0U);
}

// --- Preparation --------------------------------------------------------------

std::string Le32(std::uint32_t v) {
    std::string out(4, '\0');
    std::memcpy(out.data(), &v, 4);
    return out;
}

std::string Chunk(const std::string& tag, const std::string& body, std::uint32_t size) {
    return tag + Le32(size) + body;
}
std::string Chunk(const std::string& tag, const std::string& body) {
    return Chunk(tag, body, static_cast<std::uint32_t>(body.size()));
}

std::string Format(std::uint16_t bits, std::uint32_t bytesPerSecond, std::size_t length = 16) {
    std::string body(length, '\0');
    body[0] = 1;
    body[2] = 1;
    std::memcpy(body.data() + 8, &bytesPerSecond, 4);
    std::memcpy(body.data() + 14, &bits, 2);
    return Chunk("fmt ", body);
}

std::string Metadata(std::uint16_t parameters, const std::string& ringStart) {
    std::string body(28, '\0');
    std::memcpy(body.data() + 8, ringStart.data(), 4);
    std::memcpy(body.data() + 18, &parameters, 2);
    return Chunk("rvk5", body);
}

std::string Wave(const std::string& chunks) {
    return "RIFF" + Le32(0) + "WAVE" + chunks;
}

const std::string Audio(512, '\0');

TEST(WatermarkPreparation, FilesThatCannotBeCheckedAreRefused) {
    const std::string cases[] = {
        "",
        "RIFF",
        "RIFX" + Le32(0) + "WAVE" + Format(16, 16000) + Chunk("data", Audio),
        "RIFF" + Le32(0) + "AVI " + Format(16, 16000) + Chunk("data", Audio),
        Wave(Chunk("LIST", "abcd") + Format(16, 16000) + Chunk("data", Audio)),
        Wave(Chunk("fmt ", std::string(14, '\0')) + Chunk("data", Audio)),
        Wave(Format(16, 0) + Chunk("data", Audio)),
        Wave(Format(12, 16000) + Chunk("data", Audio)),
        Wave(Format(32, 16000) + Chunk("data", Audio)),
        Wave(Format(16, 16000)),
        Wave(Format(16, 16000) + Chunk("junk", "", 0) + Chunk("data", Audio)),
        Wave(Format(16, 16000) + Chunk("junk", "", 0x80000000) + Chunk("data", Audio)),
        Wave(Format(16, 16000) + Chunk("data", std::string(511, '\0'))),
        Wave(Format(24, 24000) + Chunk("data", std::string(767, '\0'))),
    };
    test::TempDir dir;
    int index = 0;
    for (const std::string& bytes : cases) {
        const std::wstring path =
            dir.WriteFile(L"case" + std::to_wstring(index++) + L".wav", bytes);
        try {
            WatermarkDetector detector(path);
            ADD_FAILURE() << "accepted case " << index - 1;
        } catch (const TextException& e) {
            EXPECT_EQ(e.Message(), NoWatermarksText) << index - 1;
        }
    }
    EXPECT_THROW(WatermarkDetector(dir.File(L"missing.wav")), FileException);
}

TEST(WatermarkPreparation, ChunksAreWalkedAndRingStartDecoded) {
    struct Case {
        std::string chunks;
        std::uint32_t ringStart;
    };
    const std::string ring80("\x00\x00\x28\x00", 4);
    const std::string ringHigh("\x01\x00\x00\x00", 4);
    const Case cases[] = {
        {Metadata(0x0002, ring80), 80},
        {Metadata(0x0003, ringHigh), 131072},
        {Metadata(0x0001, ring80), NoRingStart}, // ring flag clear
        // An odd-sized chunk is followed directly by the next header.
        {Chunk("junk", "abc") + Metadata(0x0002, ring80), 80},
        // A metadata chunk too short for its 22 bytes is no metadata, whatever
        // follows it (here a chunk whose id would read as the ring flag).
        {Chunk("rvk5", Metadata(0x0002, ring80).substr(8, 18)) +
             Chunk(std::string("\x02\x00zz", 4), "abcd"),
         NoRingStart},
    };
    test::TempDir dir;
    int index = 0;
    for (const Case& c : cases) {
        // An 18-byte "fmt " chunk is skipped by its length.
        const std::wstring path =
            dir.WriteFile(L"case" + std::to_wstring(index++) + L".wav",
                          Wave(Format(8, 8000, 18) + c.chunks + Chunk("data", Audio + "xyz")));
        WatermarkDetector detector(path);
        EXPECT_EQ(detector.Input().ringStart, c.ringStart) << index - 1;
        EXPECT_EQ(detector.Input().dataSize, 515U);
        EXPECT_EQ(detector.Input().sampleWidth, 1U);
        EXPECT_EQ(detector.Input().window, 512U);
        EXPECT_EQ(detector.Input().bytesPerSecond, 8000U);
    }
}

// --- Report rules and texts ---------------------------------------------------

FragmentTable Table(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> spans) {
    FragmentTable table;
    for (const auto& [start, end] : spans) {
        table.entries[table.count].start = start;
        table.entries[table.count].end = end;
        table.entries[table.count].id = ModelWatermarkId;
        ++table.count;
    }
    return table;
}

// The label of the gap between a fragment ending at `prev` and one starting at
// `start`, for W = 512 and the given ring start.
std::wstring GapLabel(std::uint32_t ringStart, std::uint32_t prev, std::uint32_t start) {
    const WatermarkInput input{2, 512, 16000, 100000, ringStart};
    const FragmentTable table =
        prev == 0 ? Table({{start, start + 16}}) : Table({{0, prev}, {start, start + 16}});
    const std::vector<ReportRow> rows = BuildFragmentReport(input, table);
    return rows[prev == 0 ? 0 : 1].text;
}

TEST(WatermarkReport, GapLabelsAtTheirBoundaries) {
    // Four windows or more: never the seam.
    EXPECT_EQ(GapLabel(20000, 20000, 20000 + 2048), None);
    EXPECT_EQ(GapLabel(20000, 20000, 20000 + 2047), Start);
    EXPECT_EQ(GapLabel(0, 0, 2048), None);
    // At the start of the data.
    EXPECT_EQ(GapLabel(0, 0, 2047), Start);
    EXPECT_EQ(GapLabel(80, 0, 2047), Continue);
    EXPECT_EQ(GapLabel(NoRingStart, 0, 100), None);
    // The seam within one window of the gap's start, and not behind its end.
    EXPECT_EQ(GapLabel(20000, 20512, 21000), Start);
    EXPECT_EQ(GapLabel(20000, 20514, 21000), None);
    EXPECT_EQ(GapLabel(20000, 19000, 20000), Start);
    EXPECT_EQ(GapLabel(20000, 19000, 19998), None);
    // Near the top of the 32-bit range the window is added without wrapping.
    EXPECT_EQ(GapLabel(0xFFFFFF00, 0xFFFFFE00, 0xFFFFFF00), Start);
}

TEST(WatermarkReport, FinalRowAndEmptyTable) {
    const WatermarkInput input{2, 512, 16000, 10000, NoRingStart};
    EXPECT_EQ(Layout(BuildFragmentReport(input, Table({{0, 10000 - 512}}))),
              (std::vector<Row>{{0, 10000 - 512, F}}));
    EXPECT_EQ(Layout(BuildFragmentReport(input, Table({{0, 10000 - 514}}))),
              (std::vector<Row>{{0, 10000 - 514, F}, {10000 - 514, 10000, None}}));
    EXPECT_EQ(Layout(BuildFragmentReport(input, FragmentTable{})),
              (std::vector<Row>{{0, 10000, None}}));
}

// The rows of a file that ends before its data size: the tail beyond the file
// is its own row, and the usual gap rules apply up to the file's end.
TEST(WatermarkReport, FileEndingEarlyGetsTailRow) {
    const WatermarkInput input{2, 512, 16000, 10000, NoRingStart};
    struct Case {
        FragmentTable table;
        std::uint32_t fileEnd;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {FragmentTable{}, 0, {{0, 10000, EndsEarly}}},
        {FragmentTable{}, 3000, {{0, 3000, None}, {3000, 10000, EndsEarly}}},
        // Within one window of the file's end: no gap row before the tail.
        {Table({{0, 2048}}), 2048 + 512, {{0, 2048, F}, {2048 + 512, 10000, EndsEarly}}},
        {Table({{0, 2048}}),
         2048 + 514,
         {{0, 2048, F}, {2048, 2562, None}, {2562, 10000, EndsEarly}}},
        {Table({{0, 1024}, {2048, 4096}}),
         4096,
         {{0, 1024, F}, {1024, 2048, None}, {2048, 4096, F}, {4096, 10000, EndsEarly}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        FragmentTable table = cases[i].table;
        table.fileEnd = cases[i].fileEnd;
        EXPECT_EQ(Layout(BuildFragmentReport(input, table)), cases[i].rows) << "case " << i;
    }
}

TEST(WatermarkReport, FragmentTextShowsTimeIdentifierAndNumber) {
    const WatermarkInput input{2, 512, 16000, 1024, NoRingStart};
    FragmentTable table = Table({{0, 1024}});
    table.entries[0].time = 3'446'607'900U;
    table.entries[0].number = 65535;
    const std::vector<ReportRow> rows = BuildFragmentReport(input, table);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].text, FormatWatermarkTime(3'446'607'900U) + L", \"ROVIK-15\", 65535");
}

TEST(WatermarkReport, TimeStampIsLocalWallClockModulo2To31) {
    const CalendarTime example = WatermarkCalendarTime(3'446'607'900U);
    EXPECT_EQ(example, (CalendarTime{2009, 3, 6, 21, 7, 5, 0, 0}));
    // Before 1970 the count wraps within 31 bits.
    EXPECT_EQ(WatermarkCalendarTime(0), (CalendarTime{2036, 2, 4, 7, 6, 28, 16, 0}));
    EXPECT_EQ(WatermarkCalendarTime(2'208'988'800U + 0x80000005U),
              WatermarkCalendarTime(2'208'988'800U + 5));
    // The C locale of a test program: month/day/year and the time with seconds.
    EXPECT_EQ(FormatWatermarkTime(3'446'607'900U), L"03/21/09 07:05:00");
}

TEST(WatermarkReport, FormatPositionRoundsHalfDownAndCarries) {
    const std::tuple<std::uint32_t, std::uint32_t, const wchar_t*> cases[] = {
        {15999, 16000, L"00:00:01.000"},
        {8000, 16000, L"00:00:00.500"},
        {57'600'000, 16000, L"01:00:00.000"},
        {1, 2000, L"00:00:00.000"}, // 0.5 ms rounds down
        {3, 2000, L"00:00:00.001"}, // 1.5 ms rounds down
        {5, 3000, L"00:00:00.002"}, // 1.67 ms rounds up
        {0, 1, L"00:00:00.000"},
        {0xFFFFFFFF, 1, L"1193046:28:15.000"},
        {0xFFFFFFFF, 0xFFFFFFFE, L"00:00:01.000"},
    };
    for (const auto& [position, bytesPerSecond, text] : cases)
        EXPECT_EQ(FormatPosition(position, bytesPerSecond), text)
            << position << " " << bytesPerSecond;
}

} // namespace
} // namespace rovik
