/*
 * Converts the WAVE format block and the recorder's metadata chunk between little-endian bytes and
 * their structs. Each Parse reads exactly the offsets its Store writes, so parsing and then
 * storing keeps every field, the reserved ones included.
 */
#include "recordings/RecordingFormat.h"

namespace rovik {

// Reads the 16 bytes of a format block, at offsets 0 to 15; the caller must supply at least that
// many.
WaveFormat WaveFormat::Parse(const std::uint8_t* bytes) {
    WaveFormat format;
    format.formatTag = LoadLe16(bytes);
    format.channels = LoadLe16(bytes + 2);
    format.samplesPerSec = LoadLe32(bytes + 4);
    format.avgBytesPerSec = LoadLe32(bytes + 8);
    format.blockAlign = LoadLe16(bytes + 12);
    format.bitsPerSample = LoadLe16(bytes + 14);
    return format;
}

// Writes the same 16-byte layout that Parse reads.
void WaveFormat::Store(std::uint8_t* bytes) const {
    StoreLe16(bytes, formatTag);
    StoreLe16(bytes + 2, channels);
    StoreLe32(bytes + 4, samplesPerSec);
    StoreLe32(bytes + 8, avgBytesPerSec);
    StoreLe16(bytes + 12, blockAlign);
    StoreLe16(bytes + 14, bitsPerSample);
}

// Reads offsets 0 to 21; the caller supplies RecordingMetadata::Size bytes, and the two source
// bytes are taken as single bytes.
RecordingMetadata RecordingMetadata::Parse(const std::uint8_t* bytes) {
    RecordingMetadata metadata;
    metadata.startTime = LoadLe16(bytes);
    metadata.reserved1 = LoadLe16(bytes + 2);
    metadata.startDate = LoadLe16(bytes + 4);
    metadata.reserved2 = LoadLe16(bytes + 6);
    metadata.ringStart = LoadLe32(bytes + RingStartOffset);
    metadata.reserved3 = LoadLe32(bytes + 12);
    metadata.serialNumber = LoadLe16(bytes + 16);
    metadata.parameters = LoadLe16(bytes + 18);
    metadata.sourceLeft = bytes[20];
    metadata.sourceRight = bytes[21];
    return metadata;
}

// Writes back the layout Parse reads, with the reserved words as they were read.
void RecordingMetadata::Store(std::uint8_t* bytes) const {
    StoreLe16(bytes, startTime);
    StoreLe16(bytes + 2, reserved1);
    StoreLe16(bytes + 4, startDate);
    StoreLe16(bytes + 6, reserved2);
    StoreLe32(bytes + RingStartOffset, ringStart);
    StoreLe32(bytes + 12, reserved3);
    StoreLe16(bytes + 16, serialNumber);
    StoreLe16(bytes + 18, parameters);
    bytes[20] = sourceLeft;
    bytes[21] = sourceRight;
}

} // namespace rovik
