#pragma once

// The strict reader of a recording: opens a RIFF WAVE file for audio processing
// and rejects anything whose audio it cannot decode.

#include "recordings/RecordingFormat.h"

#include <cstdint>
#include <string>

namespace rovik {

class RandomAccessFile;

struct WaveFileInfo {
    std::wstring path;
    std::uint32_t fileSize = 0;
    // Bytes of audio: the "data" size, cut so that it does not reach past the end of the file.
    std::uint32_t dataLength = 0;
    std::uint32_t bytesPerSample = 0;
    // Samples of all channels counted together.
    std::uint32_t sampleCount = 0;
    // File position of the first audio byte.
    std::uint32_t dataOffset = 0;
    // Milliseconds.
    std::uint32_t duration = 0;
    WaveFormat format;

    // Reads the file's headers. Throws FormattedException "<path>\nНеизвестный
    // формат файла." for a layout or encoding it cannot take, "<path>\nФайл не
    // содержит аудио данных." when there is no audio, and FileException when the
    // file cannot be opened or ends inside a header.
    static WaveFileInfo Read(const std::wstring& path);
    // The same on an open file; path is the file's name.
    static WaveFileInfo Read(RandomAccessFile& file);
};

// True for an encoding, width, channel count, block size and rate that the
// audio processing takes: PCM of 8, 16, 24 or 32 bits, A-law or µ-law of 8 bits,
// one or two channels, nBlockAlign = channels × width / 8, a non-zero rate.
bool IsDecodableFormat(const WaveFormat& format);

} // namespace rovik
