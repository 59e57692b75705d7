/*
 * Checks a firmware image, writes it to the recorder block by block and then reads every block
 * back and compares it, and also copies the recorder's firmware out into a file. A job checks the
 * magic and size when it is built. Run drives the write pass and the check pass, and both walk the
 * image through NextChunk into the same buffer_. Because the two passes share the file position,
 * Run rewinds the image between them. Progress is an integer percentage derived from the block
 * number.
 */
#include "device/FirmwareTransfer.h"

#include "base/ByteOrder.h"
#include "base/Errors.h"

#include <chrono>
#include <thread>

namespace rovik {

namespace {
// Each pass fills half of the progress.
constexpr std::uint64_t HalfProgress = 50;
constexpr std::uint64_t FullProgress = 100;
} // namespace

std::uint64_t FirmwareBlockCount(std::int64_t size) {
    if (size <= 0)
        return 0;
    // This is a rounded-up division by the block size. With 256-byte blocks, 65281 bytes give
    // (65281 + 255) / 256 = 256 blocks, while 65280 bytes give 255. A size of zero or less gives
    // 0.
    return (static_cast<std::uint64_t>(size) + FirmwareBlockSize - 1) / FirmwareBlockSize;
}

FirmwareUpdateJob::FirmwareUpdateJob(const std::wstring& path)
    : FirmwareUpdateJob(std::make_unique<BinaryFile>(path, FileAccess::ReadExisting)) {}

FirmwareUpdateJob::FirmwareUpdateJob(std::unique_ptr<RandomAccessFile> image)
    : image_(std::move(image)) {
    Check();
}

void FirmwareUpdateJob::Check() {
    std::uint8_t magic[2];
    // A file shorter than the two magic bytes fails in ReadExact.
    image_->ReadExact(magic, sizeof magic);
    if (LoadLe16(magic) != FirmwareMagic)
        throw FormattedException(WrongFirmwareFormatText, image_->Name().c_str());
    // The image is rewound after the magic is read, so that the first pass starts at byte 0.
    image_->Seek64(0, SeekMethod::Begin);
    const std::uint64_t blocks = FirmwareBlockCount(image_->Size64());
    if (blocks < MinFirmwareBlocks || blocks > MaxFirmwareBlocks)
        throw FormattedException(WrongFirmwareSizeText, image_->Name().c_str());
    // MaxFirmwareBlocks is 2048, so the count always fits in 32 bits, and later every block number
    // fits in the 16 bits of the wire.
    blockCount_ = static_cast<std::uint32_t>(blocks);
}

bool FirmwareUpdateJob::NextChunk(std::uint32_t block) {
    if (block >= blockCount_)
        return false;
    // Two conditions end the passes: reaching blockCount_, or a read that returns nothing. Because
    // of the first condition, bytes appended to the file after Check are never sent.
    return image_->Read(buffer_.data(), FirmwareBlockSize) > 0;
}

void FirmwareUpdateJob::Run(RecorderLink& link, Progress& progress) {
    progress.SetTotal(FullProgress);
    progress.SetDone(0);
    WritePass(link, progress);
    std::this_thread::sleep_for(std::chrono::milliseconds(FirmwarePassPause));
    // Without this rewind, the check pass would start reading at the end of the image and compare
    // nothing.
    image_->Seek64(0, SeekMethod::Begin);
    CheckPass(link, progress);
}

void FirmwareUpdateJob::WritePass(RecorderLink& link, Progress& progress) {
    for (std::uint32_t n = 0; NextChunk(n); ++n) {
        link.WriteFirmwareBlock(static_cast<std::uint16_t>(n), buffer_);
        // For example, with 256 blocks, block 0 reports 0 and block 255 reports 255 * 50 / 256 =
        // 49.
        progress.SetDone(n * HalfProgress / blockCount_);
    }
}

void FirmwareUpdateJob::CheckPass(RecorderLink& link, Progress& progress) {
    FirmwareBlock readBack{};
    for (std::uint32_t n = 0; NextChunk(n); ++n) {
        link.ReadFirmwareBlock(static_cast<std::uint16_t>(n), readBack);
        if (readBack != buffer_)
            throw FormattedException(FirmwareCheckFailedText, static_cast<unsigned>(n));
        // The second half adds 50, so with 256 blocks the last value is 49 + 50 = 99.
        progress.SetDone(n * HalfProgress / blockCount_ + HalfProgress);
    }
}

std::uint32_t ReadFirmwareOut(RecorderLink& link, RandomAccessFile& out,
                              const std::function<void(std::uint32_t block)>& blockRead) {
    FirmwareBlock block{};
    std::uint32_t n = 0;
    for (; n < FirmwareBlockNumbers; ++n) {
        const auto number = static_cast<std::uint16_t>(n);
        // A reply that carries another block number ends the read-out, and that block is not
        // written.
        if (link.ReadFirmwareBlock(number, block) != number)
            break;
        out.WriteExact(block.data(), static_cast<std::uint32_t>(block.size()));
        if (blockRead)
            blockRead(n);
    }
    return n;
}

} // namespace rovik
