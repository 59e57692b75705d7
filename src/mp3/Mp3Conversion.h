#pragma once

// One conversion of a recording to MP3: the encoder, the output file and the
// source file, and the encoding run that a worker thread executes while its
// watcher reads the run's Progress and may ask it to stop.

#include "base/BinaryFile.h"
#include "base/Progress.h"
#include "base/SafeOutputFile.h"
#include "mp3/Mp3Encoder.h"
#include "recordings/WaveFileInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rovik {

// The encoder settings for a source at a bit rate.
Mp3Settings SettingsFor(const WaveFileInfo& source, std::uint32_t bitrate);

class Mp3Conversion {
public:
    // Builds the encoder first (so that a missing or unusable library leaves no
    // file behind), then starts the output under a temporary name beside it,
    // then opens the source at its first audio byte. Throws the encoder's or the
    // files' exceptions, and FormattedException (SameFileText) when the output
    // path names the source itself, before the output is touched.
    Mp3Conversion(const WaveFileInfo& source, std::uint32_t bitrate,
                  const std::wstring& outputPath);
    // The same with a given encoder (tests).
    Mp3Conversion(const WaveFileInfo& source, std::unique_ptr<SampleEncoder> encoder,
                  const std::wstring& outputPath);
    Mp3Conversion(const Mp3Conversion&) = delete;
    Mp3Conversion& operator=(const Mp3Conversion&) = delete;

    // The encoding run: reads the source chunk by chunk, encodes and writes,
    // then flushes the encoder and puts the output in place (replacing a file of
    // that name). True when the whole recording was encoded, false when a cancel
    // request stopped it before a chunk. Throws on a read, write or encoder
    // failure. Stopped or failed, it leaves the output path as it was: no
    // partial file, an old file intact. Runs once.
    //
    // The total of progress is the source's sample count; after each chunk its
    // done count becomes the samples handed to the encoder before that chunk,
    // so that the percentage stays below 100 until the run has ended.
    bool Run(Progress& progress);
    // The same for a caller that neither watches nor cancels.
    bool Run();

    // Samples handed to the encoder; read it once the run has ended.
    std::uint64_t SamplesDone() const { return done_; }

private:
    // The source's next bytes, read ahead in blocks; FileException (Read) when
    // the source ends before its data length.
    void ReadSource(std::uint8_t* out, std::uint32_t bytes);
    // The encoder's bytes, written in blocks; flush writes what is held.
    void WriteOutput(const std::uint8_t* bytes, std::uint32_t count);
    void FlushOutput();

    WaveFileInfo source_;
    std::unique_ptr<SampleEncoder> encoder_;
    SafeOutputFile output_;
    BinaryFile input_;
    std::uint64_t done_ = 0;
    std::vector<std::uint8_t> inputBlock_;
    std::size_t inputBegin_ = 0;
    std::size_t inputEnd_ = 0;
    std::uint64_t unread_ = 0; // source bytes not yet read from the file
    std::vector<std::uint8_t> outputBlock_;
};

} // namespace rovik
