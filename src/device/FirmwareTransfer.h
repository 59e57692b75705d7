#pragma once

// Replacing the recorder's firmware from a file, and saving it into one.
//
// An update writes every 256-byte block of the image, then reads every block
// back and compares all 256 bytes, so that it counts as done only when the
// recorder holds exactly what the file holds. A recorder whose firmware was
// left half written may no longer start: every failure is reported, nothing is
// retried.

#include "base/BinaryFile.h"
#include "base/Progress.h"
#include "device/RecorderLink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rovik {

// The image's first two bytes, little-endian (09 AA).
constexpr std::uint16_t FirmwareMagic = 0xAA09;
// An image has this many blocks at least and at most (65281 to 524288 bytes).
constexpr std::uint64_t MinFirmwareBlocks = 256;
constexpr std::uint64_t MaxFirmwareBlocks = 2048;
// The recorder gets this long between the last written block and the first read-back.
constexpr std::uint32_t FirmwarePassPause = 100; // ms
// Block numbers are 16 bits on the wire: a read-out never goes beyond them.
constexpr std::uint32_t FirmwareBlockNumbers = 0x10000;

inline constexpr wchar_t WrongFirmwareFormatText[] = L"%ls\nНеправильный формат файла.";
inline constexpr wchar_t WrongFirmwareSizeText[] = L"%ls\nНеправильный размер файла.";
inline constexpr wchar_t FirmwareCheckFailedText[] =
    L"Ошибка при проверке блока %u: записанные и прочитанные данные не совпадают.";

// Blocks of an image of the given size in bytes, the last one possibly partial.
std::uint64_t FirmwareBlockCount(std::int64_t size);

class FirmwareUpdateJob {
public:
    // Opens the image and checks its magic and size; FileException when it cannot
    // be read, FormattedException naming the file when it is no firmware image.
    explicit FirmwareUpdateJob(const std::wstring& path);
    // The same over a file already open (tests give a MemoryFile).
    explicit FirmwareUpdateJob(std::unique_ptr<RandomAccessFile> image);

    std::uint32_t BlockCount() const { return blockCount_; }

    // The write pass, the pause, the check pass. The progress counts to 100: the
    // write pass fills the first half, the check pass the second (the last value
    // is just below 100). Throws the link's RovikException or the check's
    // FormattedException; the caller keeps its text.
    void Run(RecorderLink& link, Progress& progress);

private:
    void Check();
    void WritePass(RecorderLink& link, Progress& progress);
    void CheckPass(RecorderLink& link, Progress& progress);
    // The next chunk of up to 256 bytes into the front of buffer_; false at the end.
    // Bytes beyond a short final chunk keep what the previous chunk left there, in
    // both passes alike, so the check compares exactly the block that was sent.
    bool NextChunk(std::uint32_t block);

    std::unique_ptr<RandomAccessFile> image_;
    std::uint32_t blockCount_ = 0;
    FirmwareBlock buffer_{};
};

// Saves the recorder's firmware: reads blocks 0, 1, 2, … and writes each whole
// into out until the recorder answers a block with another number (or the
// block numbers run out). blockRead(n) follows every block written. Returns the
// number of blocks written; a failed transfer or write throws, and out then
// holds the blocks before it.
std::uint32_t ReadFirmwareOut(RecorderLink& link, RandomAccessFile& out,
                              const std::function<void(std::uint32_t block)>& blockRead);

} // namespace rovik
