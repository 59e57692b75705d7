#include "mp3/Mp3Conversion.h"

#include "base/Errors.h"
#include "recordings/PlatformFiles.h"

#include <algorithm>

namespace rovik {

namespace {

// The finished output replaces the file of its name: never the recording that is read.
const std::wstring& OutputOtherThanSource(const WaveFileInfo& source,
                                          const std::wstring& outputPath) {
    if (IsSameFile(source.path, outputPath)) {
        throw FormattedException(SameFileText, outputPath.c_str());
    }
    return outputPath;
}
} // namespace

Mp3Settings SettingsFor(const WaveFileInfo& source, std::uint32_t bitrate) {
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
      input_(source.path, FileAccess::ReadExisting) {
    input_.Seek64(source_.dataOffset, SeekMethod::Begin);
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
        const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk, total - done));
        input_.ReadExact(encoder_->RawBuffer(), count * source_.bytesPerSample);
        encoder_->ConvertSamples(source_.format, count);
        const std::uint32_t written = encoder_->EncodeChunk(count);
        if (written > 0) {
            output_.WriteExact(encoder_->Output(), written);
        }
        progress.SetDone(done);
        done += count;
        done_ = done;
    }
    const std::uint32_t written = encoder_->FinishStream();
    if (written > 0) {
        output_.WriteExact(encoder_->Output(), written);
    }
    output_.Commit();
    return true;
}

} // namespace rovik
