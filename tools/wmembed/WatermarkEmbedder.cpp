/*
 * Writes a WAV recording whose sample least significant bits carry the watermark. LayoutOf checks
 * the options and works out the header size, the window, the length of the recorder's byte stream
 * and the data pieces left after the cuts. WriteWatermarkedRecording writes the header, then walks
 * the stream one window at a time: AudioSource fills the window, WindowBytes stamps the frame
 * built by PayloadOf and scrambles the low bits, and PlaceWindow maps the window's stream bytes to
 * data positions, round the ring or around the cuts. DataWriter buffers contiguous runs, applies
 * the flips and seeks to write each run. AudioSource and the Scrambler keep their state from
 * window to window, so every window is generated in stream order even when its bytes are later cut
 * out or overwritten.
 */
#include "WatermarkEmbedder.h"

#include "base/BinaryFile.h"
#include "base/ByteOrder.h"
#include "base/Errors.h"
#include "device/RecordingSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace rovik::wmembed {

namespace {

// A 12-byte RIFF header, a 24-byte "fmt " chunk and the 8-byte "data" chunk header.
constexpr std::uint32_t PlainHeaderBytes = 44;
// The plain 44 bytes plus the "rvk5" chunk: 8 bytes of chunk header and MetadataBodyBytes of body.
constexpr std::uint32_t MetadataHeaderBytes = 80;
constexpr std::uint32_t FormatBlockBytes = 16;
constexpr std::uint32_t MetadataBodyBytes = 28;
constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t ParameterRing = 0x0002;
// The metadata stores the ring start in two-byte units, which is why CheckOptions demands an even
// value.
constexpr std::uint32_t RingStartUnit = 2;

constexpr std::size_t WriteBufferBytes = 1 << 20;
constexpr double ToneHz = 440.0;
constexpr double Amplitude = 0.25;
constexpr std::uint32_t ToneTableSize = 4096;

// Collects the output in a buffer and writes it where it belongs; flips the
// requested bits of every byte written at their data positions.
class DataWriter {
public:
    // Keeps references to the file and the flips, so both must outlive the writer.
    DataWriter(BinaryFile& file, std::uint32_t dataOffset, const std::vector<Flip>& flips)
        : file_(file), dataOffset_(dataOffset), flips_(flips) {
        buffer_.reserve(WriteBufferBytes);
    }

    // Position is a data position in the written file, after cuts. A write that does not continue
    // the buffered run flushes it first, so bytes written later to the same position reach the
    // disk after the earlier ones and replace them. Each flip falling inside [position, position +
    // count) is applied to the buffered copy; bit & 7 keeps the shift below 8.
    void Write(std::uint64_t position, const std::uint8_t* bytes, std::size_t count) {
        if (!buffer_.empty() && position != start_ + buffer_.size())
            Flush();
        if (buffer_.empty())
            start_ = position;
        const std::size_t first = buffer_.size();
        buffer_.insert(buffer_.end(), bytes, bytes + count);
        for (const Flip& flip : flips_)
            if (flip.position >= position && flip.position < position + count)
                buffer_[first + (flip.position - position)] ^=
                    static_cast<std::uint8_t>(1U << (flip.bit & 7));
        if (buffer_.size() >= WriteBufferBytes)
            Flush();
    }

    void Flush() {
        if (buffer_.empty())
            return;
        // The data position plus dataOffset gives the file position, so the header written before
        // is never touched.
        file_.Seek64(static_cast<std::int64_t>(dataOffset_ + start_), SeekMethod::Begin);
        file_.WriteExact(buffer_.data(), static_cast<std::uint32_t>(buffer_.size()));
        buffer_.clear();
    }

private:
    BinaryFile& file_;
    std::uint32_t dataOffset_;
    const std::vector<Flip>& flips_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t start_ = 0;
};

// The audio before the watermark goes in: one sample value per call.
class AudioSource {
public:
    // For 16 bits fullScale_ is 32768, so the audio peaks near 8192; step_ is the fraction of a
    // tone cycle per frame, 440 / 8000 = 0.055 at the default rate.
    AudioSource(Audio audio, std::uint32_t bitsPerSample, std::uint32_t channels,
                std::uint32_t sampleRate)
        : audio_(audio), channels_(channels),
          fullScale_(static_cast<double>(1U << (bitsPerSample - 1))), step_(ToneHz / sampleRate) {
        if (audio_ == Audio::Tone)
            for (std::uint32_t i = 0; i < ToneTableSize; ++i)
                table_[i] = static_cast<std::int32_t>(std::lround(
                    Amplitude * fullScale_ * std::sin(2.0 * std::numbers::pi * i / ToneTableSize)));
    }

    // Returns one value per call, channel after channel; the phase moves only after the last
    // channel of a frame, so both channels of a stereo frame carry the same tone value, while
    // noise draws a new value for each.
    std::int32_t Next() {
        std::int32_t value = 0;
        switch (audio_) {
        case Audio::Silence:
            break;
        case Audio::Tone:
            // The phase in [0, 1) picks a table entry; at 8000 Hz each frame advances about 225 of
            // the 4096 entries.
            value = table_[static_cast<std::uint32_t>(phase_ * ToneTableSize) % ToneTableSize];
            break;
        case Audio::Noise: {
            // A 64-bit xorshift step with shifts 13, 7 and 17.
            noise_ ^= noise_ << 13;
            noise_ ^= noise_ >> 7;
            noise_ ^= noise_ << 17;
            // The top 53 bits give a double in [0, 1), mapped to [-1, 1) and scaled to a quarter
            // of full scale.
            const double unit = static_cast<double>(noise_ >> 11) / static_cast<double>(1ULL << 53);
            value = static_cast<std::int32_t>((unit * 2.0 - 1.0) * Amplitude * fullScale_);
            break;
        }
        }
        if (++channel_ == channels_) {
            channel_ = 0;
            phase_ += step_;
            if (phase_ >= 1.0)
                phase_ -= 1.0;
        }
        return value;
    }

private:
    Audio audio_;
    std::uint32_t channels_;
    double fullScale_;
    double step_;
    double phase_ = 0.0;
    std::uint32_t channel_ = 0;
    // A fixed seed, so the same options always give the same noise.
    std::uint64_t noise_ = 0x9E3779B97F4A7C15ULL;
    std::array<std::int32_t, ToneTableSize> table_{};
};

// Checks the embedder depends on, whichever caller built the options. With dataOffset 80 and 16000
// data bytes, a wrapped ring start must be 0 or an even value from 80 to 16080; with wrapRing
// false, neither the range nor the ban on cuts applies.
void CheckOptions(const EmbedOptions& o, std::uint32_t dataOffset) {
    if (o.bitsPerSample != 8 && o.bitsPerSample != 16 && o.bitsPerSample != 24)
        throw TextException(L"the sample width must be 8, 16 or 24 bits");
    if (o.channels != 1 && o.channels != 2)
        throw TextException(L"the channel count must be 1 or 2");
    if (o.sampleRate == 0)
        throw TextException(L"the sample rate must not be 0");
    if (o.ringStart) {
        if (!o.metadata)
            throw TextException(L"a ring recording needs the metadata chunk");
        if (o.wrapRing && !o.cuts.empty())
            throw TextException(L"cuts cannot be combined with a ring recording");
        const std::uint32_t ring = *o.ringStart;
        if (ring % RingStartUnit != 0)
            throw TextException(L"the ring start must be even");
        if (o.wrapRing && ring != 0 && (ring < dataOffset || ring - dataOffset > o.dataBytes))
            throw TextException(L"the ring start must be 0 or a position within the data");
    }
    for (const Flip& flip : o.flips)
        if (flip.bit > 7)
            throw TextException(L"a flipped bit must be 0 to 7");
}

// The data bytes left of [0, total) once the cuts are taken out, each piece with
// its position in the written data.
struct Piece {
    // From and to are positions in the unedited data; subtracting removedBefore gives the piece's
    // position in the written data.
    std::uint64_t from;
    std::uint64_t to;
    std::uint64_t removedBefore;
};

// Cuts are taken by value so sorting leaves the caller's order alone. Overlapping cuts merge and
// are clipped to total: with total 1000 and cuts 100:50 and 120:100, the pieces are [0, 100) with
// 0 removed and [220, 1000) with 120 removed, 880 bytes in all. A cut starting at or beyond total
// is skipped.
std::vector<Piece> KeptPieces(std::uint64_t total, std::vector<Cut> cuts) {
    std::sort(cuts.begin(), cuts.end(),
              [](const Cut& a, const Cut& b) { return a.position < b.position; });
    std::vector<Piece> pieces;
    std::uint64_t at = 0;
    std::uint64_t removed = 0;
    for (const Cut& cut : cuts) {
        const std::uint64_t from = std::max<std::uint64_t>(cut.position, at);
        const std::uint64_t to =
            std::min<std::uint64_t>(static_cast<std::uint64_t>(cut.position) + cut.length, total);
        if (from >= to)
            continue;
        if (from > at)
            pieces.push_back({at, from, removed});
        removed += to - from;
        at = to;
    }
    if (at < total)
        pieces.push_back({at, total, removed});
    return pieces;
}

// Where everything goes: the file's header, the recorder's byte stream and the
// data pieces it lands in.
struct Layout {
    std::uint32_t dataOffset = 0;
    std::uint32_t sampleWidth = 0;
    std::uint32_t window = 0;
    std::uint32_t blockAlign = 0;
    std::uint32_t bytesPerSecond = 0;
    // A ring recording whose stream went round: the oldest audio starts at the seam.
    bool wrapped = false;
    // The stream is longer than the data by the seam, whose bytes are written twice.
    std::uint64_t streamBytes = 0;
    std::vector<Piece> pieces;
    // The data bytes actually written, which is the size in the "data" header.
    std::uint64_t dataSize = 0;
};

// With dataOffset 80, 16000 data bytes and ring start 1080, the seam is 1000 and the stream 17000
// bytes; a ring start equal to dataOffset marks the layout wrapped but with a seam of 0, one lap.
Layout LayoutOf(const EmbedOptions& options) {
    Layout layout;
    layout.dataOffset = options.metadata ? MetadataHeaderBytes : PlainHeaderBytes;
    CheckOptions(options, layout.dataOffset);
    layout.sampleWidth = options.bitsPerSample / 8;
    layout.window = WatermarkWindowBytes(layout.sampleWidth);
    layout.blockAlign = layout.sampleWidth * options.channels;
    layout.bytesPerSecond = options.sampleRate * layout.blockAlign;
    layout.wrapped = options.ringStart && *options.ringStart != 0 && options.wrapRing;
    const std::uint64_t seam = layout.wrapped ? *options.ringStart - layout.dataOffset : 0;
    layout.streamBytes = options.dataBytes + seam;
    layout.pieces = KeptPieces(options.dataBytes, options.cuts);
    for (const Piece& piece : layout.pieces)
        layout.dataSize += piece.to - piece.from;
    return layout;
}

// The "rvk5" chunk's body: start time and date in DOS form, ring start, number, sources.
void FillMetadata(std::uint8_t* body, const EmbedOptions& options) {
    // Packs the DOS time with two-second resolution: 10:30:20 gives 10 << 11 | 30 << 5 | 10 =
    // 21450; the date counts years from 1980. Bytes not set here stay zero from the zeroed header.
    const CalendarTime start = RecorderTimeToSystemTime(options.startTime);
    StoreLe16(body,
              static_cast<std::uint16_t>(start.hour << 11 | start.minute << 5 | start.second / 2));
    StoreLe16(body + 4,
              static_cast<std::uint16_t>((start.year - 1980) << 9 | start.month << 5 | start.day));
    if (options.ringStart) {
        // Stored as a word count with its 16-bit halves swapped: ring start 1000 gives 500 =
        // 0x000001F4, written as 0x01F40000.
        const std::uint32_t words = *options.ringStart / RingStartUnit;
        StoreLe32(body + 8, (words >> 16) | (words << 16));
    }
    StoreLe16(body + 16, options.number);
    StoreLe16(body + 18, options.ringStart ? ParameterRing : 0);
    body[20] = SourceInternalMic;
    body[21] = SourceInternalMic;
}

// The header array is zeroed and sized for the metadata case; only its first dataOffset bytes are
// written, which for the plain header ends right after the "data" chunk header.
void WriteHeader(BinaryFile& file, const EmbedOptions& options, const Layout& layout) {
    std::array<std::uint8_t, MetadataHeaderBytes> header{};
    std::memcpy(header.data(), "RIFF", 4);
    // The RIFF size counts everything after its first 8 bytes: 44 - 8 + 16000 = 16036 for a plain
    // header.
    StoreLe32(header.data() + 4,
              static_cast<std::uint32_t>(layout.dataOffset - 8 + layout.dataSize));
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    StoreLe32(header.data() + 16, FormatBlockBytes);
    std::uint8_t* format = header.data() + 20;
    StoreLe16(format, FormatPcm);
    StoreLe16(format + 2, options.channels);
    StoreLe32(format + 4, options.sampleRate);
    StoreLe32(format + 8, layout.bytesPerSecond);
    StoreLe16(format + 12, layout.blockAlign);
    StoreLe16(format + 14, options.bitsPerSample);
    std::uint8_t* next = format + FormatBlockBytes;
    if (options.metadata) {
        std::memcpy(next, "rvk5", 4);
        StoreLe32(next + 4, MetadataBodyBytes);
        FillMetadata(next + 8, options);
        next += 8 + MetadataBodyBytes;
    }
    std::memcpy(next, "data", 4);
    StoreLe32(next + 4, static_cast<std::uint32_t>(layout.dataSize));
    file.WriteExact(header.data(), layout.dataOffset);
}

// One window of samples whose least significant bits carry the watermark.
class WindowBytes {
public:
    WindowBytes(std::uint32_t window, std::uint32_t sampleWidth)
        : bytes_(window), sampleWidth_(sampleWidth) {}

    // 16- and 24-bit values are written little-endian in two's complement, one byte per shift of
    // 8.
    void FillAudio(AudioSource& source) {
        for (std::uint32_t i = 0; i < Samples(); ++i) {
            std::int32_t value = source.Next();
            if (sampleWidth_ == 1)
                value += 0x80; // 8-bit PCM is unsigned
            for (std::uint32_t k = 0; k < sampleWidth_; ++k)
                bytes_[i * sampleWidth_ + k] = static_cast<std::uint8_t>(value >> (8 * k));
        }
    }

    // The frame at the window's start: flag, payload and the CRC over the window.
    void StampFrame(const FramePayload& payload) {
        // The flag, then each payload byte least significant bit first, one bit per sample.
        for (std::uint32_t k = 0; k < FrameFlagSamples; ++k)
            SetBit(k, FrameFlag >> k);
        for (std::uint32_t j = 0; j < FramePayloadBytes; ++j)
            for (std::uint32_t b = 0; b < 8; ++b)
                SetBit(FramePayloadFirstSample + j * 8 + b, payload[j] >> b);
        // The CRC's samples are cleared before the CRC is taken over the whole window, so the
        // result does not depend on the bits the audio left there.
        for (std::uint32_t b = 0; b < FrameCrcSamples; ++b)
            SetBit(FrameCrcFirstSample + b, 0);
        const std::uint16_t crc = Crc16Xmodem(bytes_.data(), bytes_.size());
        for (std::uint32_t b = 0; b < FrameCrcSamples; ++b)
            SetBit(FrameCrcFirstSample + b, crc >> b);
    }

    // Runs after StampFrame, over the frame and the audio alike; the scrambler sees each sample's
    // low byte and its result becomes that byte's bit 0, and its state carries on into the next
    // window.
    void Scramble(Scrambler& scrambler) {
        for (std::uint32_t i = 0; i < Samples(); ++i)
            SetBit(i, scrambler.Next(bytes_[i * sampleWidth_]));
    }

    const std::uint8_t* Data() const { return bytes_.data(); }

private:
    std::uint32_t Samples() const {
        return static_cast<std::uint32_t>(bytes_.size()) / sampleWidth_;
    }
    // Only bit 0 of the sample's first, least significant byte changes.
    void SetBit(std::uint32_t sample, std::uint32_t bit) {
        std::uint8_t& b = bytes_[sample * sampleWidth_];
        b = static_cast<std::uint8_t>((b & 0xFE) | (bit & 1U));
    }

    std::vector<std::uint8_t> bytes_;
    std::uint32_t sampleWidth_;
};

// The payload of window `index`, which starts at stream byte windowStart.
FramePayload PayloadOf(const EmbedOptions& options, const Layout& layout, std::uint64_t index,
                       std::uint64_t windowStart) {
    // Jumps add up: splices 3:10 and 5:4 give window 4 a jump of 10 and window 6 a jump of 14.
    std::uint32_t jump = 0;
    for (const Splice& splice : options.splices)
        if (index >= splice.window)
            jump += splice.jump;
    const auto frameNumber = static_cast<std::uint32_t>(options.firstFrameNumber + index + jump);
    // Seconds since the start, counting the jumped windows as audio too; integer division, so
    // 40000 stream bytes at 16000 bytes per second add 2.
    const auto time = static_cast<RecorderTime>(
        options.startTime +
        (windowStart + static_cast<std::uint64_t>(jump) * layout.window) / layout.bytesPerSecond);
    const bool foreign = std::find(options.foreignWindows.begin(), options.foreignWindows.end(),
                                   index) != options.foreignWindows.end();
    FramePayload payload{};
    StoreLe32(payload.data() + PayloadFrameNumberOffset, frameNumber);
    StoreLe32(payload.data() + PayloadTimeOffset, time);
    const WatermarkId& id = foreign ? options.foreignId : options.id;
    std::memcpy(payload.data() + PayloadIdOffset, id.data(), WatermarkIdLength);
    StoreLe16(payload.data() + PayloadNumberOffset, options.number);
    return payload;
}

// Hands the stream bytes [windowStart, windowEnd) to where they land in the data:
// round the ring, or around the cuts.
void PlaceWindow(DataWriter& writer, const Layout& layout, std::uint32_t dataBytes,
                 const std::uint8_t* bytes, std::uint64_t windowStart, std::uint64_t windowEnd) {
    // Each lap of dataBytes starts again at data position 0: with 16000 data bytes and a 1000-byte
    // seam, stream bytes 16000 to 16999 land on data 0 to 999 and replace the first lap's bytes
    // there.
    if (layout.wrapped) {
        for (std::uint64_t at = windowStart; at < windowEnd;) {
            const std::uint64_t lapEnd = (at / dataBytes + 1) * dataBytes;
            const std::uint64_t to = std::min(windowEnd, lapEnd);
            writer.Write(at % dataBytes, bytes + (at - windowStart), to - at);
            at = to;
        }
        return;
    }
    // Bytes of a window falling in a cut belong to no piece and are dropped; the rest move down by
    // the bytes removed before their piece.
    for (const Piece& piece : layout.pieces) {
        const std::uint64_t from = std::max(piece.from, windowStart);
        const std::uint64_t to = std::min(piece.to, windowEnd);
        if (from < to)
            writer.Write(from - piece.removedBefore, bytes + (from - windowStart), to - from);
    }
}

} // namespace

EmbedResult WriteWatermarkedRecording(const std::wstring& path, const EmbedOptions& options) {
    const Layout layout = LayoutOf(options);
    BinaryFile file(path, FileAccess::CreateAlways);
    WriteHeader(file, options, layout);

    DataWriter writer(file, layout.dataOffset, options.flips);
    AudioSource source(options.audio, options.bitsPerSample, options.channels, options.sampleRate);
    Scrambler scrambler;
    WindowBytes bytes(layout.window, layout.sampleWidth);
    // The last window may run past the stream; it is still built whole, so the scrambler and audio
    // stay in step, but only its first bytes up to streamBytes are placed.
    for (std::uint64_t windowStart = 0, index = 0; windowStart < layout.streamBytes;
         windowStart += layout.window, ++index) {
        bytes.FillAudio(source);
        if (options.frames)
            bytes.StampFrame(PayloadOf(options, layout, index, windowStart));
        bytes.Scramble(scrambler);
        const std::uint64_t windowEnd =
            std::min<std::uint64_t>(windowStart + layout.window, layout.streamBytes);
        PlaceWindow(writer, layout, options.dataBytes, bytes.Data(), windowStart, windowEnd);
    }
    // Writes the run still buffered; without it the end of the data would be missing.
    writer.Flush();
    return {layout.dataOffset, static_cast<std::uint32_t>(layout.dataSize), layout.window,
            layout.bytesPerSecond};
}

} // namespace rovik::wmembed
