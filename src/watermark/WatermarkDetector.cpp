#include "watermark/WatermarkDetector.h"

#include "base/ByteOrder.h"
#include "base/Errors.h"
#include "base/Progress.h"
#include "recordings/RecordingFormat.h"
#include "recordings/RiffChunkReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace rovik {

const wchar_t* const NoWatermarksText = L"Водяные знаки не найдены";
const wchar_t* const CycleStartText = L"Начало цикла записи";
const wchar_t* const CycleContinueText = L"Продолжение цикла записи";
const wchar_t* const FileEndsEarlyText = L"Файл обрезан: дальше звука нет";

namespace {

// Sizes are taken as signed numbers: one past this is no chunk.
constexpr std::uint32_t MaxChunkSize = 0x7FFFFFFF;

[[noreturn]] void ThrowNotFound() {
    throw TextException(NoWatermarksText);
}

// --- Descrambling -------------------------------------------------------------
//
// The history is kept as a 64-bit stream: the stored bit of the sample k samples
// back sits at bit 64 - k, so the newest at bit 63. As both taps reach back more
// than Batch samples, a batch's feedback bits all come from before the batch and
// Batch samples are descrambled at once.

constexpr unsigned Batch = 16;
constexpr unsigned ShortTapShift = 63 - ScramblerTapShort;
constexpr unsigned LongTapShift = 63 - ScramblerTapLong;
static_assert(Batch <= ScramblerTapShort + 1 && Batch <= ScramblerTapLong + 1);

std::uint64_t HistoryStream(std::uint32_t history) {
    std::uint32_t reversed = 0;
    for (int bit = 0; bit < 32; ++bit)
        reversed |= ((history >> bit) & 1U) << (31 - bit);
    return static_cast<std::uint64_t>(reversed) << 32;
}

// Batches of 1- and 2-byte samples are read and written as 64-bit words: a
// multiplication gathers the bit 0s of a word's samples into its top bits, and a
// table spreads feedback bits back onto them.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint64_t ByteLowBits = 0x0101010101010101ULL;
constexpr std::uint64_t GatherBytes = 0x0102040810204080ULL; // bit 8k to bit 56 + k
constexpr std::uint64_t WordLowBits = 0x0001000100010001ULL;
constexpr std::uint64_t GatherWords = 0x0001000200040008ULL; // bit 16k to bit 48 + k

struct SpreadTables {
    std::uint64_t bytes[256]; // bit k to bit 8k
    std::uint64_t words[16];  // bit k to bit 16k

    constexpr SpreadTables() : bytes{}, words{} {
        for (unsigned v = 0; v < 256; ++v)
            for (unsigned k = 0; k < 8; ++k)
                bytes[v] |= static_cast<std::uint64_t>((v >> k) & 1U) << (8 * k);
        for (unsigned v = 0; v < 16; ++v)
            for (unsigned k = 0; k < 4; ++k)
                words[v] |= static_cast<std::uint64_t>((v >> k) & 1U) << (16 * k);
    }
};
constexpr SpreadTables Spread;

std::uint64_t LoadWord(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}
void StoreWord(std::uint8_t* p, std::uint64_t word) {
    std::memcpy(p, &word, sizeof word);
}

// Descrambles one batch in place; returns the batch's stored bits, the first
// sample's in bit 0.
template <unsigned S> std::uint64_t DescrambleBatch(std::uint8_t* p, std::uint64_t taps) {
    std::uint64_t stored = 0;
    if constexpr (S == 1) {
        for (unsigned i = 0; i < Batch / 8; ++i) {
            const std::uint64_t word = LoadWord(p + 8 * i);
            stored |= (((word & ByteLowBits) * GatherBytes) >> 56) << (8 * i);
            StoreWord(p + 8 * i, word ^ Spread.bytes[(taps >> (8 * i)) & 0xFF]);
        }
    } else if constexpr (S == 2) {
        for (unsigned i = 0; i < Batch / 4; ++i) {
            const std::uint64_t word = LoadWord(p + 8 * i);
            stored |= (((word & WordLowBits) * GatherWords) >> 48) << (4 * i);
            StoreWord(p + 8 * i, word ^ Spread.words[(taps >> (4 * i)) & 0xF]);
        }
    } else {
        for (unsigned j = 0; j < Batch; ++j) {
            stored |= static_cast<std::uint64_t>(p[j * S] & 1U) << j;
            p[j * S] ^= static_cast<std::uint8_t>((taps >> j) & 1U);
        }
    }
    return stored;
}

template <unsigned S>
void DescrambleSamples(std::uint8_t* p, std::uint32_t samples, std::uint64_t& stream) {
    for (; samples >= Batch; samples -= Batch, p += Batch * S) {
        const std::uint64_t taps = (stream >> ShortTapShift) ^ (stream >> LongTapShift);
        const std::uint64_t stored = DescrambleBatch<S>(p, taps);
        stream = (stream >> Batch) | (stored << (64 - Batch));
    }
    for (; samples > 0; --samples, p += S) {
        const std::uint64_t stored = *p & 1U;
        *p ^=
            static_cast<std::uint8_t>(((stream >> ShortTapShift) ^ (stream >> LongTapShift)) & 1U);
        stream = (stream >> 1) | (stored << 63);
    }
}

void Descramble(std::uint8_t* p, std::uint32_t bytes, std::uint32_t sampleWidth,
                std::uint64_t& stream) {
    switch (sampleWidth) {
    case 1:
        DescrambleSamples<1>(p, bytes, stream);
        break;
    case 2:
        DescrambleSamples<2>(p, bytes / 2, stream);
        break;
    default:
        DescrambleSamples<3>(p, bytes / 3, stream);
        break;
    }
}

// The byte carried by bit 0 of eight consecutive samples, least significant first.
template <unsigned S> std::uint8_t GatherByte(const std::uint8_t* p) {
    if constexpr (S == 1) {
        return static_cast<std::uint8_t>(((LoadWord(p) & ByteLowBits) * GatherBytes) >> 56);
    } else if constexpr (S == 2) {
        const std::uint64_t low = ((LoadWord(p) & WordLowBits) * GatherWords) >> 48;
        const std::uint64_t high = ((LoadWord(p + 8) & WordLowBits) * GatherWords) >> 48;
        return static_cast<std::uint8_t>(low | high << 4);
    } else {
        std::uint32_t value = 0;
        for (unsigned b = 0; b < 8; ++b)
            value |= (p[b * S] & 1U) << b;
        return static_cast<std::uint8_t>(value);
    }
}

std::uint8_t GatherByte(const std::uint8_t* p, std::uint32_t sampleWidth) {
    switch (sampleWidth) {
    case 1:
        return GatherByte<1>(p);
    case 2:
        return GatherByte<2>(p);
    default:
        return GatherByte<3>(p);
    }
}

// Gathers `bytes` bytes from bit 0 of consecutive samples.
void GatherBits(const std::uint8_t* p, std::uint32_t sampleWidth, std::uint8_t* out,
                std::uint32_t bytes) {
    for (std::uint32_t j = 0; j < bytes; ++j, p += 8 * sampleWidth)
        out[j] = GatherByte(p, sampleWidth);
}

// The flag's eight samples gathered at once: one comparison per position of
// the search instead of one per sample.
static_assert(FrameFlagSamples == 8);
bool FlagAt(const std::uint8_t* p, std::uint32_t sampleWidth) {
    return GatherByte(p, sampleWidth) == FrameFlag;
}

} // namespace

void ParseWaveHeader(RiffChunkReader& chunks, WatermarkInput& input) {
    if (chunks.ReadHeader() != RiffChunkReader::Header::Wave)
        ThrowNotFound();
    const std::optional<RiffChunk> formatChunk = chunks.Next();
    if (!formatChunk || formatChunk->id != FormatChunkId || formatChunk->size < WaveFormat::Size ||
        formatChunk->size > MaxChunkSize)
        ThrowNotFound();

    std::uint8_t bytes[WaveFormat::Size];
    if (chunks.File().Read(bytes, WaveFormat::Size) != WaveFormat::Size)
        ThrowNotFound();
    const WaveFormat format = WaveFormat::Parse(bytes);
    input.bytesPerSecond = format.avgBytesPerSec;
    if (input.bytesPerSecond == 0)
        ThrowNotFound();
    switch (format.bitsPerSample) {
    case 8:
        input.sampleWidth = 1;
        break;
    case 16:
        input.sampleWidth = 2;
        break;
    case 24:
        input.sampleWidth = 3;
        break;
    default:
        ThrowNotFound();
    }
    input.window = WatermarkWindowBytes(input.sampleWidth);
}

void FindDataChunk(RiffChunkReader& chunks, WatermarkInput& input) {
    RandomAccessFile& file = chunks.File();
    for (;;) {
        const std::optional<RiffChunk> chunk = chunks.Next();
        if (!chunk || chunk->size == 0 || chunk->size > MaxChunkSize)
            ThrowNotFound();
        if (chunk->id == MetadataChunkId && chunk->size >= RecordingMetadata::Size) {
            std::uint8_t bytes[RecordingMetadata::Size];
            if (file.Read(bytes, RecordingMetadata::Size) == RecordingMetadata::Size) {
                const RecordingMetadata metadata = RecordingMetadata::Parse(bytes);
                if ((metadata.parameters & ParameterRing) != 0)
                    input.ringStart = RingStart(metadata);
            }
        } else if (chunk->id == DataChunkId) {
            // The stated size: the scan reports the audio a cut file is missing.
            input.dataSize = chunk->size;
            return;
        }
    }
}

WatermarkDetector::WatermarkDetector(const std::wstring& path)
    : WatermarkDetector(std::make_unique<BinaryFile>(path, FileAccess::ReadExisting)) {}

WatermarkDetector::WatermarkDetector(std::unique_ptr<RandomAccessFile> file)
    : file_(std::move(file)) {
    RiffChunkReader chunks(*file_);
    ParseWaveHeader(chunks, input_);
    FindDataChunk(chunks, input_);
    if (input_.dataSize < input_.window)
        ThrowNotFound();
}

namespace {

// The scan reads the data in pieces of this size rather than a system call per
// window; the memory stays the same whatever the file's size.
constexpr std::uint32_t ReadAheadBytes = 256 * 1024;

// The data chunk's bytes as the scan asks for them, read ahead in fixed pieces
// and never past the data's end. A piece that cannot be read is tried again in
// the scan's own steps, so a read error ends the scan at the same window as
// without the read-ahead and what was found before it stands.
class DataReader {
public:
    // The file is at the data's first byte.
    DataReader(RandomAccessFile& file, std::uint32_t dataSize)
        : file_(file), pieceBytes_(PieceBytes(file, dataSize)),
          buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(pieceBytes_)), unread_(dataSize) {}

    // Like RandomAccessFile::Read: fewer bytes only at the end of the file.
    std::uint32_t Read(std::uint8_t* out, std::uint32_t count) {
        std::uint32_t done = Take(out, count);
        while (done < count && !direct_ && Fill())
            done += Take(out + done, count - done);
        if (done < count && direct_)
            done += file_.Read(out + done, count - done);
        return done;
    }

private:
    // A short file, or one whose header claims more than it holds, needs no
    // piece larger than its bytes: the buffer is neither allocated nor cleared
    // in full for it. At least a window, so that a file still growing is read
    // on in pieces as before; which bytes the scan sees does not depend on the
    // piece size.
    static std::uint32_t PieceBytes(RandomAccessFile& file, std::uint32_t dataSize) {
        const std::int64_t held = std::max<std::int64_t>(file.Size64() - file.Tell64(), 0);
        const auto atLeast = static_cast<std::uint32_t>(std::max<std::int64_t>(
            std::min<std::int64_t>(held, ReadAheadBytes), MaxWatermarkWindow));
        return std::min({ReadAheadBytes, dataSize, atLeast});
    }

    std::uint32_t Take(std::uint8_t* out, std::uint32_t count) {
        const std::uint32_t taken = std::min(count, end_ - begin_);
        std::memcpy(out, buffer_.get() + begin_, taken);
        begin_ += taken;
        return taken;
    }

    // False at the end of the file or the data, or when the piece failed.
    bool Fill() {
        const std::uint32_t wanted = std::min(pieceBytes_, unread_);
        if (wanted == 0)
            return false;
        const std::int64_t start = file_.Tell64();
        std::uint32_t got = 0;
        try {
            got = file_.Read(buffer_.get(), wanted);
        } catch (const Exception&) {
            file_.Seek64(start, SeekMethod::Begin);
            direct_ = true;
            return false;
        }
        begin_ = 0;
        end_ = got;
        unread_ -= got;
        return got > 0;
    }

    RandomAccessFile& file_;
    const std::uint32_t pieceBytes_;
    const std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint32_t begin_ = 0;
    std::uint32_t end_ = 0;
    std::uint32_t unread_; // data bytes not yet read from the file
    bool direct_ = false;  // after a failed piece: straight from the file
};

// One pass over the data, window by window: P (position) counts the data bytes
// read, C (carried) the bytes kept from the previous window for a flag that may
// start there.
class FrameScanner {
public:
    FrameScanner(RandomAccessFile& file, const WatermarkInput& input, FragmentTable& table,
                 std::uint8_t* window, Progress& progress)
        : data_(file, input.dataSize), sampleWidth_(input.sampleWidth), windowBytes_(input.window),
          dataSize_(input.dataSize), table_(table), buffer_(window), progress_(progress) {}

    // Ends at the end of the data (P = D), at a short read or at a cancel request.
    void Run() {
        progress_.SetTotal(dataSize_);
        while (!progress_.CancelRequested()) {
            const std::uint32_t needed = windowBytes_ - carried_; // R
            if (static_cast<std::uint64_t>(position_) + needed > dataSize_) {
                if (fragmentOpen_)
                    CloseEntry();
                progress_.SetDone(dataSize_);
                return;
            }
            const std::uint32_t got = data_.Read(buffer_ + carried_, needed);
            if (got < needed) {
                EndEarly(got);
                return;
            }
            Descramble(buffer_ + carried_, needed, sampleWidth_, history_);
            if (FlagAt(buffer_, sampleWidth_))
                CheckFlaggedWindow();
            else
                KeepTheNextFlag();
            position_ += needed;
            progress_.SetDone(position_);
        }
    }

private:
    // The file holds less than its data size claims: what was read up to here
    // stands, and the report marks the rest as missing.
    void EndEarly(std::uint32_t got) {
        if (fragmentOpen_) {
            CloseEntry();
            fragmentOpen_ = false;
        }
        table_.fileEnd = position_ + got;
    }

    // A window that starts with a flag: a valid frame joins a fragment and the
    // next window starts right behind it; anything else ends the running fragment.
    void CheckFlaggedWindow() {
        FramePayload payload;
        if (DecodeFrame(payload)) {
            TakeFrame(payload);
            carried_ = 0;
            return;
        }
        if (fragmentOpen_) {
            CloseEntry();
            fragmentOpen_ = false;
        }
        KeepTheNextFlag();
    }

    // True when the window holds a frame whose check sum is right and whose
    // identifier is the recorder model's. Leaves the window as it was when not.
    bool DecodeFrame(FramePayload& payload) {
        const std::uint32_t crcBytes = FrameCrcSamples * sampleWidth_;
        const std::uint32_t crcOffset = FrameCrcFirstSample * sampleWidth_;
        std::uint8_t kept[FrameCrcSamples * MaxSampleWidth];
        std::memcpy(kept, buffer_ + crcOffset, crcBytes);
        // The check sum is carried in bit 0 of its samples and covers them with that bit clear.
        std::uint32_t frameCrc = 0;
        for (std::uint32_t b = 0; b < FrameCrcSamples; ++b) {
            std::uint8_t& sample = buffer_[crcOffset + b * sampleWidth_];
            frameCrc |= (sample & 1U) << b;
            sample &= 0xFE;
        }
        bool valid = Crc16Xmodem(buffer_, windowBytes_) == frameCrc;
        if (valid) {
            GatherBits(buffer_ + FramePayloadFirstSample * sampleWidth_, sampleWidth_,
                       payload.data(), FramePayloadBytes);
            valid = std::memcmp(payload.data() + PayloadIdOffset, ModelWatermarkId.data(),
                                WatermarkIdLength) == 0;
        }
        if (!valid)
            std::memcpy(buffer_ + crcOffset, kept, crcBytes);
        return valid;
    }

    // A jump in the frame number is a cut: the fragment ends and a new one starts.
    void TakeFrame(const FramePayload& payload) {
        const std::uint32_t frameNumber = LoadLe32(payload.data() + PayloadFrameNumberOffset);
        if (!fragmentOpen_) {
            OpenEntry(payload);
            fragmentOpen_ = true;
        } else if (frameNumber != lastFrameNumber_ + 1) {
            CloseEntry();
            OpenEntry(payload);
        }
        lastFrameNumber_ = frameNumber;
    }

    // Resynchronises on the next flag inside the window, or keeps its last eight
    // samples for a flag that may start there.
    void KeepTheNextFlag() {
        const std::uint32_t lastResyncSample = windowBytes_ / sampleWidth_ - FrameFlagSamples;
        const std::uint32_t next = NextFlagSample(lastResyncSample) * sampleWidth_;
        std::memmove(buffer_, buffer_ + next, windowBytes_ - next);
        carried_ = windowBytes_ - next;
    }

    // The first sample after the window's first at which a flag starts, or limit
    // when none starts before it. Audio without watermarks is searched here at
    // every sample: the window's bit 0s are gathered into words and the eight
    // flag bits compared at 64 positions at once.
    std::uint32_t NextFlagSample(std::uint32_t limit) const {
        constexpr std::uint32_t WordBits = 64;
        constexpr std::uint32_t MaxWords = WatermarkWindowSamples8 / WordBits;
        static_assert(WatermarkWindowSamples8 >= WatermarkWindowSamples);
        const std::uint32_t samples = windowBytes_ / sampleWidth_;
        const std::uint32_t words = samples / WordBits;
        std::uint64_t bits[MaxWords + 1] = {};
        GatherBits(buffer_, sampleWidth_, reinterpret_cast<std::uint8_t*>(bits), samples / 8);
        for (std::uint32_t w = 0; w < words; ++w) {
            std::uint64_t match = ~std::uint64_t{0};
            for (std::uint32_t j = 0; j < FrameFlagSamples; ++j) {
                const std::uint64_t shifted =
                    j == 0 ? bits[w] : bits[w] >> j | bits[w + 1] << (WordBits - j);
                match &= ((FrameFlag >> j) & 1U) != 0 ? shifted : ~shifted;
            }
            if (w == 0)
                match &= ~std::uint64_t{1};
            if (match != 0) {
                const std::uint32_t found =
                    w * WordBits + static_cast<std::uint32_t>(std::countr_zero(match));
                return std::min(found, limit);
            }
        }
        return limit;
    }

    // Beyond the table's last entry the fragments are not recorded.
    void OpenEntry(const FramePayload& payload) {
        if (table_.count < MaxWatermarkFragments) {
            WatermarkFragment& entry = table_.entries[table_.count];
            entry.start = position_;
            entry.end = position_;
            entry.time = LoadLe32(payload.data() + PayloadTimeOffset);
            entry.number = LoadLe16(payload.data() + PayloadNumberOffset);
            std::memcpy(entry.id.data(), payload.data() + PayloadIdOffset, WatermarkIdLength);
        }
    }

    void CloseEntry() {
        if (table_.count < MaxWatermarkFragments) {
            table_.entries[table_.count].end = position_;
            ++table_.count;
        }
    }

    DataReader data_;
    const std::uint32_t sampleWidth_;
    const std::uint32_t windowBytes_;
    const std::uint32_t dataSize_;
    FragmentTable& table_;
    std::uint8_t* const buffer_;
    Progress& progress_;

    std::uint32_t position_ = 0; // P
    std::uint32_t carried_ = 0;  // C
    bool fragmentOpen_ = false;
    std::uint32_t lastFrameNumber_ = 0;
    std::uint64_t history_ = HistoryStream(ScramblerInitialHistory);
};

} // namespace

void WatermarkDetector::ScanWatermarks(Progress& progress) {
    try {
        FrameScanner(*file_, input_, table_, window_.data(), progress).Run();
    } catch (const Exception& e) {
        std::wstring text;
        e.Describe(text);
        progress.SetError(std::move(text));
    }
}

} // namespace rovik
