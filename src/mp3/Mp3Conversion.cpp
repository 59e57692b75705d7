/*
 * Converts the sample data of a WAV source into an MP3 file through a SampleEncoder. The
 * constructor refuses an output path that names the source, opens the source and seeks to its
 * data. Run pulls one encoder chunk at a time through a 64 KB read block, lets the encoder convert
 * and encode it, and gathers the encoded bytes in a 64 KB write block. After the last chunk the
 * encoder's closing bytes are appended, the block is flushed and the output committed. A cancel
 * returns false without reaching Commit.
 */
#include "mp3/Mp3Conversion.h"

#include "base/Errors.h"
#include "recordings/PlatformFiles.h"

#include <algorithm>

namespace rovik {

namespace {

// An encoder chunk is a few kilobytes in and a few hundred bytes out: the files
// are read and written in blocks of this size instead of a system call per chunk.
constexpr std::size_t FileBlockBytes = 64 * 1024;

// The finished output replaces the file of its name: never the recording that is read.
const std::wstring& OutputOtherThanSource(const WaveFileInfo& source,
                                          const std::wstring& outputPath) {
    if (IsSameFile(source.path, outputPath)) {
        // Thrown while output_ is being initialised, so no output object has been constructed yet.
        throw FormattedException(SameFileText, outputPath.c_str());
    }
    return outputPath;
}
} // namespace

Mp3Settings SettingsFor(const WaveFileInfo& source, std::uint32_t bitrate) {
    // The input rate, channel count and requested rate; EncodedBitrate tells what LAME actually
    // writes for them.
    return {source.format.samplesPerSec, source.format.channels, bitrate};
}

Mp3Conversion::Mp3Conversion(const WaveFileInfo& source, std::uint32_t bitrate,
                             const std::wstring& outputPath)
    : Mp3Conversion(
          source, std::make_unique<Mp3Encoder>(SettingsFor(source, bitrate), source.bytesPerSample),
          outputPath) {}

Mp3Conversion::Mp3Conversion(const WaveFileInfo& source, std::unique_ptr<SampleEncoder> encoder,
                             const std::wstring& outputPath)
    : source_(source), encoder_(std::move(encoder)),
      output_(OutputOtherThanSource(source, outputPath)),
      input_(source.path, FileAccess::ReadExisting), inputBlock_(FileBlockBytes),
      unread_(source.sampleCount * source.bytesPerSample) {
    // Reading starts at the data, past the header.
    input_.Seek64(source_.dataOffset, SeekMethod::Begin);
    outputBlock_.reserve(FileBlockBytes);
}

void Mp3Conversion::ReadSource(std::uint8_t* out, std::uint32_t bytes) {
    while (bytes > 0) {
        // A refill happens only when the block is used up; the last one may be shorter than 64 KB.
        if (inputBegin_ == inputEnd_) {
            const auto wanted =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(inputBlock_.size(), unread_));
            // A request past the end of the data counts as a failed read.
            if (wanted == 0)
                throw FileException(FileOperation::Read, input_.Name(), 0);
            input_.ReadExact(inputBlock_.data(), wanted);
            unread_ -= wanted;
            inputBegin_ = 0;
            inputEnd_ = wanted;
        }
        // A request may span two blocks: 3000 bytes wanted with 1000 left takes 1000, refills,
        // then takes 2000.
        const std::size_t taken = std::min<std::size_t>(bytes, inputEnd_ - inputBegin_);
        std::copy_n(inputBlock_.data() + inputBegin_, taken, out);
        inputBegin_ += taken;
        out += taken;
        bytes -= static_cast<std::uint32_t>(taken);
    }
}

void Mp3Conversion::WriteOutput(const std::uint8_t* bytes, std::uint32_t count) {
    outputBlock_.insert(outputBlock_.end(), bytes, bytes + count);
    // Written out once 64 KB or more have gathered, so a single write can be slightly larger than
    // the block.
    if (outputBlock_.size() >= FileBlockBytes)
        FlushOutput();
}

void Mp3Conversion::FlushOutput() {
    if (outputBlock_.empty())
        return;
    output_.WriteExact(outputBlock_.data(), static_cast<std::uint32_t>(outputBlock_.size()));
    outputBlock_.clear();
}

bool Mp3Conversion::Run() {
    Progress unwatched;
    return Run(unwatched);
}

bool Mp3Conversion::Run(Progress& progress) {
    const std::uint64_t total = source_.sampleCount;
    const std::uint32_t chunk = encoder_->ChunkSize();
    progress.SetTotal(total);
    std::uint64_t done = 0;
    while (done < total) {
        if (progress.CancelRequested()) {
            return false;
        }
        // The last chunk may be short: 2500 samples in chunks of 1152 go as 1152, 1152 and 196.
        const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk, total - done));
        // The raw samples are read straight into the encoder's own buffer.
        ReadSource(encoder_->RawBuffer(), count * source_.bytesPerSample);
        encoder_->ConvertSamples(source_.format, count);
        WriteOutput(encoder_->Output(), encoder_->EncodeChunk(count));
        progress.SetDone(done);
        done += count;
        done_ = done;
    }
    // FinishStream's closing bytes go through the same block as every chunk.
    WriteOutput(encoder_->Output(), encoder_->FinishStream());
    FlushOutput();
    // Committed only after the final flush, so only a complete output is committed.
    output_.Commit();
    return true;
}

} // namespace rovik
