#pragma once

// The one link to the recorder: finds and identifies its port, owns it, and runs
// every command of the recorder's request and reply protocol. Each command takes
// the link's lock for its whole exchange, so the firmware writer thread and the
// window thread never interleave their bytes.
//
// Ownership: the process-wide link is TheLink(), created closed on first use and
// closed at process exit. Tests and tools may make their own RecorderLink.

#include "base/TextFormat.h"
#include "device/Pin.h"
#include "device/RecordingSettings.h"
#include "device/TimerRecord.h"
#include "device/Transport.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace rovik {

// Why the last Open found no recorder: the most telling failure among the
// ports it tried, that port, and the system's error code read at the failure.
struct OpenFailure {
    LinkFailure reason = LinkFailure::None;
    std::wstring port;
    SystemErrorCode code = 0;
};

constexpr std::uint16_t RecorderVendorId = 0x7E21;
constexpr std::uint16_t RecorderProductId = 0x0C3A;

// Port time-outs in milliseconds.
constexpr std::uint32_t IdentifyTimeout = 100;
constexpr std::uint32_t PingTimeout = 100;
constexpr std::uint32_t CommandTimeout = 1000;

// Firmware memory is written and read in blocks of this size; a block number n
// addresses byte n * FirmwareBlockSize.
constexpr std::size_t FirmwareBlockSize = 256;
// Blocks per 64 KiB page: the block after a page's first block waits SectorPauseTime.
constexpr std::uint32_t FirmwareBlocksPerPage = 256;
constexpr std::uint32_t SectorPauseTime = 1000; // ms
using FirmwareBlock = std::array<std::uint8_t, FirmwareBlockSize>;

// Opcodes of the recorder protocol.
enum class RecorderCommand : std::uint8_t {
    Ping = 0x00,
    Identify = 0x01,
    CheckPin = 0x02,
    CommitSettings = 0x03,
    ChangePin = 0x04,
    ReadPowerState = 0x05,
    ReadClock = 0x06,
    WriteClock = 0x07,
    ReadGain = 0x08,
    WriteGain = 0x09,
    ReadLevels = 0x0A,
    ReadAcousticStart = 0x0B,
    WriteAcousticStart = 0x0C,
    ReadAcousticLevel = 0x0D,
    ReadSources = 0x0E,
    WriteSources = 0x0F,
    ReadSampleRate = 0x10,
    WriteSampleRate = 0x11,
    ReadEncoding = 0x12,
    WriteEncoding = 0x13,
    ReadRing = 0x14,
    WriteRing = 0x15,
    ReadTimer = 0x16,
    WriteTimer = 0x17,
    WriteSerialNumber = 0x18,
    FormatNand = 0x1A,
    ReadDebugInfo = 0x1B,
    WriteFirmwareBlock = 0x1F,
    ReadFirmwareBlock = 0x20,
    ReadCapabilities = 0x22,
    ReadAutoDetect = 0x23,
    WriteAutoDetect = 0x24,
    ReadWatermarks = 0x25,
    WriteWatermarks = 0x26,
};

// The identification reply, 12 bytes little-endian.
struct RecorderIdentity {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::array<std::uint16_t, 3> version{}; // "%u.%u.%u"
    std::uint16_t serialNumber = 0;
};

// The capability reply: the hardware variant (selects the gain scale) and a
// second byte that is kept but not used.
struct CapabilityBytes {
    std::uint8_t hardwareVariant = 0;
    std::uint8_t second = 0;
};

// The battery's text while the recorder charges.
inline constexpr const wchar_t* ChargingText = L"Заряжается";

// The dates the recorder's clock takes.
constexpr CalendarTime EarliestClockTime{2000, 1, 6, 1, 0, 0, 0, 0};
constexpr CalendarTime LatestClockTime{2035, 12, 1, 31, 23, 59, 59, 999};

// Reply of ReadPowerState.
struct PowerState {
    std::uint8_t chargeLevel = 0; // 0 empty .. 255 full
    bool charging = false;
};
// The battery as the main window shows it: percent = level * 100 / 255.
unsigned BatteryPercent(std::uint8_t chargeLevel);

// The firmware's second version number from which the optional commands exist.
constexpr std::uint16_t CapabilitiesFromMinor = 3;
constexpr std::uint16_t AutoDetectFromMinor = 3;
constexpr std::uint16_t WatermarksFromMinor = 4;

class RecorderLink {
public:
    explicit RecorderLink(std::unique_ptr<LinkTransport> transport = SystemTransport());
    ~RecorderLink();
    RecorderLink(const RecorderLink&) = delete;
    RecorderLink& operator=(const RecorderLink&) = delete;

    // Replaces the way ports are found; only while the link is closed.
    void SetTransport(std::unique_ptr<LinkTransport> transport);

    // Finds, opens and identifies the recorder; true when the link is open.
    // Never throws: every failure means "no recorder".
    bool Open();
    // Why the last Open returned false.
    const OpenFailure& LastOpenFailure() const { return openFailure_; }
    // Closes the port once no command is running. The identification stays.
    void Close();
    bool IsOpen() const;

    // Exact-length transfers under the current time-outs; a failed or short
    // transfer throws LinkException (a short one: NoAnswer). They do not take the lock.
    void SendBytes(const void* bytes, std::size_t count);
    void ReceiveBytes(void* buffer, std::size_t count);
    void SetTimeouts(std::uint32_t milliseconds);

    // Identification, valid after the first successful Open.
    const RecorderIdentity& Identity() const { return identity_; }
    const CapabilityBytes& Capabilities() const { return capabilities_; }
    std::uint8_t HardwareVariant() const { return capabilities_.hardwareVariant; }
    std::uint16_t SerialNumber() const { return identity_.serialNumber; }
    // "1.4.2"
    std::wstring FirmwareVersionText() const;
    bool SupportsAutoDetect() const { return identity_.version[1] >= AutoDetectFromMinor; }
    bool SupportsWatermarks() const { return identity_.version[1] >= WatermarksFromMinor; }

    // Commands. Each throws RovikException on a failed or short transfer unless
    // its comment says otherwise.

    // True when the recorder answers 0 within PingTimeout; never throws,
    // false without traffic when the link is closed.
    bool Ping();
    // True when the recorder accepts the PIN (PinValue::None() for no PIN).
    bool CheckPin(PinValue pin);
    // Sent once after the recording settings were written.
    void CommitSettings();
    // True when the recorder accepted the current PIN and took the new one.
    bool ChangePin(PinValue current, PinValue next);
    PowerState ReadPowerState();
    // Both fix ClockOffset.
    RecorderTime ReadClock();
    void WriteClock(RecorderTime time);
    GainSettings ReadGain();
    void WriteGain(const GainSettings& gain);
    InputLevels ReadLevels(); // in dB
    AcousticStart ReadAcousticStart();
    void WriteAcousticStart(const AcousticStart& start);
    std::uint16_t ReadAcousticLevel(); // on the threshold's scale
    SourceSettings ReadSources();
    void WriteSources(const SourceSettings& sources);
    unsigned ReadSampleRate();
    void WriteSampleRate(unsigned index);
    unsigned ReadEncoding();
    void WriteEncoding(unsigned index);
    RingSettings ReadRing();
    void WriteRing(const RingSettings& ring);
    // Timer number 0..TimerCount-1.
    TimerRecord ReadTimer(unsigned index);
    void WriteTimer(unsigned index, const TimerRecord& timer);
    // The link's serial number takes the new number.
    void WriteSerialNumber(std::uint16_t number);
    void FormatNand();
    // The recorder's debug text, its bytes taken as 8-bit characters.
    std::wstring ReadDebugInfo();
    // Waits SectorPauseTime first when the previous block started a page.
    void WriteFirmwareBlock(std::uint16_t block, const FirmwareBlock& data);
    // The block number the recorder answered with; the data in buffer.
    std::uint16_t ReadFirmwareBlock(std::uint16_t block, FirmwareBlock& buffer);
    // Auto detect and watermarks: nothing is sent to a recorder whose firmware
    // lacks them; the reads then give no value.
    std::optional<bool> ReadAutoDetect();
    void WriteAutoDetect(bool on);
    std::optional<bool> ReadWatermarks();
    void WriteWatermarks(bool on);

    // The recorder's clock now, estimated from the last ReadClock or WriteClock
    // without traffic.
    RecorderTime EstimatedRecorderTime() const;
    // CurrentRecorderTime - recorder clock at the last reading or setting (mod 2^32).
    RecorderTime ClockOffset() const { return clockOffset_.load(); }

private:
    using RequestFields = std::initializer_list<std::span<const std::uint8_t>>;
    using ReplyFields = std::initializer_list<std::span<std::uint8_t>>;
    // One command's traffic: the opcode and each request field in a write of
    // its own, then each reply field read whole. Transfer leaves the lock to
    // its caller; Exchange holds it for the whole command.
    void Transfer(RecorderCommand command, RequestFields request = {}, ReplyFields reply = {});
    void Exchange(RecorderCommand command, RequestFields request = {}, ReplyFields reply = {});
    // A command whose reply is one field: a payload, or a single byte.
    template <typename Payload> Payload Reply(RecorderCommand command, RequestFields request = {}) {
        Payload reply{};
        Exchange(command, request, {reply});
        return reply;
    }
    std::uint8_t ReplyByte(RecorderCommand command, RequestFields request = {}) {
        return Reply<std::array<std::uint8_t, 1>>(command, request)[0];
    }
    bool Identify();
    void NoteOpenFailure(OpenFailure failure);

    std::unique_ptr<LinkTransport> transport_;
    std::unique_ptr<SerialPort> port_;
    std::atomic<bool> open_{false};
    std::atomic<RecorderTime> clockOffset_{0};
    mutable std::mutex lock_;
    RecorderIdentity identity_;
    CapabilityBytes capabilities_;
    bool sectorPause_ = false;
    OpenFailure openFailure_;
};

// The process-wide link, created closed on first use.
RecorderLink& TheLink();

} // namespace rovik
