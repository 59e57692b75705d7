#pragma once

// The layouts of the recorder's files: RIFF WAVE with the recorder's "rvk5"
// metadata chunk, and ring recordings with their fixed 80-byte header.
// All numbers in these files are little-endian.

#include "base/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace rovik {

// A chunk identifier: four ASCII bytes read as one little-endian 32-bit value.
constexpr std::uint32_t ChunkId(const char (&text)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

constexpr std::uint32_t RiffId = ChunkId("RIFF");
constexpr std::uint32_t WaveId = ChunkId("WAVE");
constexpr std::uint32_t FormatChunkId = ChunkId("fmt ");
constexpr std::uint32_t MetadataChunkId = ChunkId("rvk5");
constexpr std::uint32_t DataChunkId = ChunkId("data");

constexpr std::uint32_t ChunkIdSize = 4;
constexpr std::uint32_t ChunkSizeFieldSize = 4;
constexpr std::uint32_t ChunkHeaderSize = ChunkIdSize + ChunkSizeFieldSize;
// "RIFF", its size and "WAVE".
constexpr std::uint32_t RiffHeaderSize = 12;
constexpr std::uint32_t RiffSizeOffset = 4;
// A size field not yet written: recorders and streaming writers put all ones.
constexpr std::uint32_t UnknownChunkSize = 0xFFFFFFFF;

// Encodings (wFormatTag).
constexpr std::uint16_t FormatTagPcm = 1;
constexpr std::uint16_t FormatTagALaw = 6;
constexpr std::uint16_t FormatTagMuLaw = 7;

constexpr std::uint32_t BitsPerByte = 8;

// The first 16 bytes of the "fmt " chunk (PCMWAVEFORMAT).
struct WaveFormat {
    static constexpr std::uint32_t Size = 16;

    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0; // bytes per sample frame, all channels
    std::uint16_t bitsPerSample = 0;

    static WaveFormat Parse(const std::uint8_t* bytes);
    void Store(std::uint8_t* bytes) const;

    bool operator==(const WaveFormat&) const = default;
};

// Offset of nBlockAlign inside the format block.
constexpr std::uint32_t BlockAlignOffset = 12;

// Bits of the metadata's parameters word.
constexpr std::uint16_t ParameterSoundStart = 0x0001;
constexpr std::uint16_t ParameterRing = 0x0002;
constexpr std::uint16_t ParameterTimerStart = 0x0004;

// The first 22 bytes of the "rvk5" chunk: the recorder's information about a recording.
struct RecordingMetadata {
    static constexpr std::uint32_t Size = 22;
    // Offset of the stored ring start inside the metadata.
    static constexpr std::uint32_t RingStartOffset = 8;

    std::uint16_t startTime = 0; // MS-DOS time: hours, minutes, seconds / 2
    std::uint16_t reserved1 = 0;
    std::uint16_t startDate = 0; // MS-DOS date: year - 1980, month, day
    std::uint16_t reserved2 = 0;
    std::uint32_t ringStart = 0; // as stored: 16-bit words, high half first
    std::uint32_t reserved3 = 0;
    std::uint16_t serialNumber = 0;
    std::uint16_t parameters = 0;
    std::uint8_t sourceLeft = 0;
    std::uint8_t sourceRight = 0;

    static RecordingMetadata Parse(const std::uint8_t* bytes);
    void Store(std::uint8_t* bytes) const;

    bool operator==(const RecordingMetadata&) const = default;
};

// The byte position where a ring recording's oldest audio begins, from the
// stored field: its 16-bit halves swapped, times two (it counts 16-bit words).
constexpr std::uint32_t RingStart(std::uint32_t storedRingStart) {
    return ((storedRingStart << 16) | (storedRingStart >> 16)) * 2u;
}
inline std::uint32_t RingStart(const RecordingMetadata& metadata) {
    return RingStart(metadata.ringStart);
}
// The stored field for a byte position (the inverse of RingStart for even positions).
constexpr std::uint32_t StoredRingStart(std::uint32_t ringStart) {
    const std::uint32_t words = ringStart / 2;
    return (words << 16) | (words >> 16);
}

// The fixed header of a ring recording.
constexpr std::uint32_t RingHeaderSize = 80;
constexpr std::uint32_t RingWaveOffset = 8;
constexpr std::uint32_t RingFormatOffset = 20;
constexpr std::uint32_t RingBlockAlignOffset = RingFormatOffset + BlockAlignOffset; // 32
constexpr std::uint32_t RingMetadataIdOffset = 36;
// With an 18-byte format chunk everything from the metadata chunk on moves by 2.
constexpr std::uint32_t RingMetadataIdOffsetLongFormat = 38;
constexpr std::uint32_t RingMetadataBodyOffset = RingMetadataIdOffset + ChunkHeaderSize;
constexpr std::uint32_t RingStartFieldOffset =
    RingMetadataBodyOffset + RecordingMetadata::RingStartOffset; // 52
constexpr std::uint32_t RingStartFieldOffsetLongFormat = RingStartFieldOffset + 2;
constexpr std::uint32_t RingDataIdOffset = 72;

} // namespace rovik
