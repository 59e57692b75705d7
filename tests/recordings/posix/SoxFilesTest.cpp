// Recordings written by another program (sox) read as the recorder's own do,
// as far as their layout is one the readers take.

#include "recordings/FileEntry.h"
#include "recordings/WaveFileInfo.h"

#include "base/Errors.h"
#include "base/Unicode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace rovik {
namespace {

using test::TempDir;

// True when running "sox --version" exits with status 0; its output is discarded.
bool HaveSox() {
    return std::system("sox --version > /dev/null 2>&1") == 0;
}

// One second of a tone at 8 kHz.
std::wstring MakeWithSox(const TempDir& dir, const std::wstring& name, const std::string& options) {
    const std::wstring path = dir.File(name);
    // -n means no input file, and "synth 1 sine 440" makes one second of a 440 Hz sine at the rate
    // set by -r 8000, so every file holds 8000 frames; the path is single-quoted for the shell.
    const std::string command =
        "sox -n -r 8000 " + options + " '" + ToUtf8(path) + "' synth 1 sine 440 > /dev/null 2>&1";
    // A failed command is recorded as a test failure, but the path is still returned.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

// Puts an even-sized LIST chunk right after the format chunk.
void InsertListChunk(const std::wstring& path) {
    std::string bytes = TempDir::ReadAll(path);
    // Offset 16 holds the format chunk's size and its body starts at 20, so 20 + formatSize is
    // just past the format chunk.
    const std::uint32_t formatSize =
        LoadLe32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 16);
    std::string list = "LIST";
    const std::string body = std::string("INFOICMT", 8) + std::string("\x06\0\0\0", 4) + "sox!\0\0";
    // The chunk size is written as one low byte followed by three zero bytes, which holds only
    // while the body is under 256 bytes.
    list += std::string(1, static_cast<char>(body.size())) + std::string(3, '\0') + body;
    bytes.insert(20 + formatSize, list);
    // The RIFF size at offset 4 is the file size minus its first 8 bytes.
    StoreLe32(reinterpret_cast<std::uint8_t*>(bytes.data()) + 4,
              static_cast<std::uint32_t>(bytes.size() - 8));
    // The patched bytes are written in a second temporary folder and then moved over the original
    // name.
    TempDir dir;
    const auto copy = dir.WriteFile(L"x", bytes);
    std::remove(ToUtf8(path).c_str());
    std::rename(ToUtf8(copy).c_str(), ToUtf8(path).c_str());
}

TEST(SoxFiles, ReadAsRecordings) {
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    struct Case {
        const wchar_t* name;
        const char* options;
        std::uint16_t channels;
        std::uint32_t bytesPerSample;
        const wchar_t* formatText;
    };
    const Case cases[] = {
        {L"u8.wav", "-c 1 -b 8 -e unsigned-integer", 1, 1, L"ИКМ 8 бит, 8 кГц, моно"},
        {L"s16.wav", "-c 2 -b 16 -e signed-integer", 2, 2, L"ИКМ 16 бит, 8 кГц, стерео"},
        {L"s24.wav", "-c 1 -b 24 -e signed-integer -t wavpcm", 1, 3, L"ИКМ 24 бита, 8 кГц, моно"},
        {L"s32.wav", "-c 2 -b 32 -e signed-integer -t wavpcm", 2, 4, L"ИКМ 32 бита, 8 кГц, стерео"},
        {L"alaw.wav", "-c 1 -b 8 -e a-law", 1, 1, L"А-закон 8 бит, 8 кГц, моно"},
        {L"ulaw.wav", "-c 2 -b 8 -e u-law", 2, 1, L"Мю-закон 8 бит, 8 кГц, стерео"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        for (const bool list : {false, true}) {
            SCOPED_TRACE(ToUtf8(c.name) + (list ? " with LIST" : ""));
            const auto path = MakeWithSox(dir, c.name, c.options);
            if (list)
                InsertListChunk(path);
            const WaveFileInfo info = WaveFileInfo::Read(path);
            EXPECT_EQ(info.bytesPerSample, c.bytesPerSample);
            // One second at 8000 Hz is 8000 frames, each with one sample per channel.
            EXPECT_EQ(info.sampleCount, 8000u * c.channels);
            EXPECT_EQ(info.duration, 1000u);
            // The data runs to the end of the file, with or without the inserted LIST chunk.
            EXPECT_EQ(info.dataOffset + info.dataLength, info.fileSize);

            FileEntry entry;
            entry.name = c.name;
            ReadEntryInfo(entry, dir.Path());
            // Exactly these two flags are set, and no others.
            EXPECT_EQ(entry.flags, FileEntry::FormatValid | FileEntry::DurationKnown);
            EXPECT_EQ(entry.duration, 1u);
            EXPECT_EQ(DescribeEntry(entry, ColumnFormat), c.formatText);
            EXPECT_EQ(DescribeEntry(entry, ColumnDuration), L"0:00:01");
        }
    }
}

TEST(SoxFiles, ExtensibleFormatIsNotTaken) {
    // sox's default for 24 bits is WAVE_FORMAT_EXTENSIBLE, which is none of the
    // recorder's encodings.
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    TempDir dir;
    const auto path = MakeWithSox(dir, L"ext.wav", "-c 1 -b 24 -e signed-integer");
    try {
        WaveFileInfo::Read(path);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), path + L"\nНеизвестный формат файла.");
    }
    FileEntry entry;
    entry.name = L"ext.wav";
    ReadEntryInfo(entry, dir.Path());
    // A file that Read refuses gets no flags at all.
    EXPECT_EQ(entry.flags, 0);
}

} // namespace
} // namespace rovik
