#include "device/RecorderLink.h"

#include "base/ByteOrder.h"
#include "base/Errors.h"

#include <chrono>
#include <thread>

namespace rovik {

namespace {

constexpr std::uint8_t StatusAccepted = 0;
constexpr unsigned PercentFull = 100;
constexpr unsigned ChargeLevelFull = 255;

} // namespace

unsigned BatteryPercent(std::uint8_t chargeLevel) {
    return chargeLevel * PercentFull / ChargeLevelFull;
}

RecorderLink::RecorderLink(std::unique_ptr<LinkTransport> transport)
    : transport_(std::move(transport)) {}

RecorderLink::~RecorderLink() {
    Close();
}

void RecorderLink::SetTransport(std::unique_ptr<LinkTransport> transport) {
    Close();
    transport_ = std::move(transport);
}

bool RecorderLink::Open() {
    if (IsOpen())
        return true;
    std::vector<std::wstring> paths;
    try {
        paths = transport_->FindPorts();
    } catch (...) {
        return false;
    }
    for (const auto& path : paths) {
        try {
            port_ = transport_->OpenPort(path);
            if (port_ == nullptr)
                continue;
            open_ = true;
            if (Identify())
                return true;
        } catch (...) {
            // A device that fails to answer is simply not the recorder.
        }
        open_ = false;
        port_.reset();
    }
    return false;
}

// Identification and capability query; false when the device is not a recorder.
// A failed or short transfer throws.
bool RecorderLink::Identify() {
    SetTimeouts(IdentifyTimeout);
    SendOpcode(RecorderCommand::Identify);
    std::uint8_t ids[4];
    ReceiveBytes(ids, 2);
    ReceiveBytes(ids + 2, 2);
    if (LoadLe16(ids) != RecorderVendorId || LoadLe16(ids + 2) != RecorderProductId)
        return false;
    std::uint8_t rest[8];
    ReceiveBytes(rest, 6);
    ReceiveBytes(rest + 6, 2);
    RecorderIdentity identity;
    identity.vendorId = LoadLe16(ids);
    identity.productId = LoadLe16(ids + 2);
    for (std::size_t i = 0; i < identity.version.size(); ++i)
        identity.version[i] = LoadLe16(rest + 2 * i);
    identity.serialNumber = LoadLe16(rest + 6);

    CapabilityBytes capabilities;
    if (identity.version[1] >= CapabilitiesFromMinor) {
        SendOpcode(RecorderCommand::ReadCapabilities);
        capabilities.hardwareVariant = ReceiveByte();
        capabilities.second = ReceiveByte();
    }
    identity_ = identity;
    capabilities_ = capabilities;
    SetTimeouts(CommandTimeout);
    return true;
}

void RecorderLink::Close() {
    std::lock_guard guard(lock_);
    open_ = false;
    port_.reset();
}

bool RecorderLink::IsOpen() const {
    return open_.load();
}

void RecorderLink::SendBytes(const void* bytes, std::size_t count) {
    if (port_ == nullptr)
        throw RovikException(0);
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    // The thread's last error, not the short count, is what the message names.
    if (port_->Write(p, count) != count)
        throw RovikException();
}

void RecorderLink::ReceiveBytes(void* buffer, std::size_t count) {
    if (port_ == nullptr)
        throw RovikException(0);
    auto* p = static_cast<std::uint8_t*>(buffer);
    if (port_->Read(p, count) != count)
        throw RovikException();
}

void RecorderLink::SetTimeouts(std::uint32_t milliseconds) {
    if (port_ != nullptr)
        port_->SetTimeouts(milliseconds);
}

std::wstring RecorderLink::FirmwareVersionText() const {
    return FormatText(L"%u.%u.%u", unsigned{identity_.version[0]}, unsigned{identity_.version[1]},
                      unsigned{identity_.version[2]});
}

void RecorderLink::SendOpcode(RecorderCommand command) {
    const auto byte = static_cast<std::uint8_t>(command);
    SendBytes(&byte, 1);
}

void RecorderLink::SendByte(std::uint8_t value) {
    SendBytes(&value, 1);
}

void RecorderLink::SendU16(std::uint16_t value) {
    std::uint8_t bytes[2];
    StoreLe16(bytes, value);
    SendBytes(bytes, sizeof bytes);
}

void RecorderLink::SendU32(std::uint32_t value) {
    std::uint8_t bytes[4];
    StoreLe32(bytes, value);
    SendBytes(bytes, sizeof bytes);
}

std::uint8_t RecorderLink::ReceiveByte() {
    std::uint8_t byte = 0;
    ReceiveBytes(&byte, 1);
    return byte;
}

bool RecorderLink::Ping() {
    try {
        std::lock_guard guard(lock_);
        if (!IsOpen())
            return false;
        SetTimeouts(PingTimeout);
        SendOpcode(RecorderCommand::Ping);
        const std::uint8_t status = ReceiveByte();
        SetTimeouts(CommandTimeout);
        return status == StatusAccepted;
    } catch (...) {
        return false;
    }
}

bool RecorderLink::CheckPin(PinValue pin) {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::CheckPin);
    SendU32(pin.wire);
    return ReceiveByte() == StatusAccepted;
}

void RecorderLink::CommitSettings() {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::CommitSettings);
}

bool RecorderLink::ChangePin(PinValue current, PinValue next) {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::ChangePin);
    SendU32(current.wire);
    SendU32(next.wire);
    return ReceiveByte() == StatusAccepted;
}

PowerState RecorderLink::ReadPowerState() {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::ReadPowerState);
    PowerState state;
    std::uint8_t reply[2];
    ReceiveBytes(reply, sizeof reply);
    state.chargeLevel = reply[0];
    state.charging = reply[1] != 0;
    return state;
}

RecorderTime RecorderLink::ReadClock() {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::ReadClock);
    std::uint8_t reply[4];
    ReceiveBytes(reply, sizeof reply);
    const RecorderTime time = LoadLe32(reply);
    clockOffset_ = static_cast<RecorderTime>(CurrentRecorderTime() - time);
    return time;
}

void RecorderLink::WriteClock(RecorderTime time) {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::WriteClock);
    SendU32(time);
    clockOffset_ = static_cast<RecorderTime>(CurrentRecorderTime() - time);
}

RecorderTime RecorderLink::EstimatedRecorderTime() const {
    return static_cast<RecorderTime>(CurrentRecorderTime() - clockOffset_.load());
}

GainSettings RecorderLink::ReadGain() {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::ReadGain);
    GainPayload reply;
    ReceiveBytes(reply.data(), reply.size());
    return DecodeGain(reply);
}

void RecorderLink::WriteGain(const GainSettings& gain) {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::WriteGain);
    const GainPayload payload = EncodeGain(gain);
    SendBytes(payload.data(), payload.size());
}

InputLevels RecorderLink::ReadLevels() {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::ReadLevels);
    LevelsPayload reply;
    ReceiveBytes(reply.data(), reply.size());
    return DecodeLevels(reply);
}

AcousticStart RecorderLink::ReadAcousticStart() {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::ReadAcousticStart);
    AcousticStartPayload reply;
    ReceiveBytes(reply.data(), reply.size());
    return DecodeAcousticStart(reply);
}

void RecorderLink::WriteAcousticStart(const AcousticStart& start) {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::WriteAcousticStart);
    const AcousticStartPayload payload = EncodeAcousticStart(start);
    SendBytes(payload.data(), payload.size());
}

std::uint16_t RecorderLink::ReadAcousticLevel() {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::ReadAcousticLevel);
    AcousticLevelPayload reply;
    ReceiveBytes(reply.data(), reply.size());
    return DecodeAcousticLevel(reply);
}

SourceSettings RecorderLink::ReadSources() {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::ReadSources);
    SourcesPayload reply;
    ReceiveBytes(reply.data(), reply.size());
    return DecodeSources(reply);
}

void RecorderLink::WriteSources(const SourceSettings& sources) {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::WriteSources);
    const SourcesPayload payload = EncodeSources(sources);
    SendBytes(payload.data(), payload.size());
}

unsigned RecorderLink::ReadSampleRate() {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::ReadSampleRate);
    return ReceiveByte();
}

void RecorderLink::WriteSampleRate(unsigned index) {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::WriteSampleRate);
    SendByte(static_cast<std::uint8_t>(index));
}

unsigned RecorderLink::ReadEncoding() {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::ReadEncoding);
    return ReceiveByte();
}

void RecorderLink::WriteEncoding(unsigned index) {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::WriteEncoding);
    SendByte(static_cast<std::uint8_t>(index));
}

RingSettings RecorderLink::ReadRing() {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::ReadRing);
    RingPayload reply;
    ReceiveBytes(reply.data(), reply.size());
    return DecodeRing(reply);
}

void RecorderLink::WriteRing(const RingSettings& ring) {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::WriteRing);
    const RingPayload payload = EncodeRing(ring);
    SendBytes(payload.data(), payload.size());
}

TimerRecord RecorderLink::ReadTimer(unsigned index) {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::ReadTimer);
    SendByte(static_cast<std::uint8_t>(index));
    TimerPayload reply;
    ReceiveBytes(reply.data(), reply.size());
    return DecodeTimer(reply);
}

void RecorderLink::WriteTimer(unsigned index, const TimerRecord& timer) {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::WriteTimer);
    SendByte(static_cast<std::uint8_t>(index));
    const TimerPayload record = EncodeTimer(timer);
    SendBytes(record.data(), record.size());
}

void RecorderLink::WriteSerialNumber(std::uint16_t number) {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::WriteSerialNumber);
    SendU16(number);
    identity_.serialNumber = number;
}

void RecorderLink::FormatNand() {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::FormatNand);
}

std::wstring RecorderLink::ReadDebugInfo() {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::ReadDebugInfo);
    std::wstring text;
    for (;;) {
        const std::uint8_t length = ReceiveByte();
        if (length == 0)
            return text;
        std::uint8_t chunk[UINT8_MAX];
        ReceiveBytes(chunk, length);
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<wchar_t>(chunk[i]);
    }
}

void RecorderLink::WriteFirmwareBlock(std::uint16_t block, const FirmwareBlock& data) {
    std::lock_guard guard(lock_);
    if (sectorPause_)
        std::this_thread::sleep_for(std::chrono::milliseconds(SectorPauseTime));
    sectorPause_ = block % FirmwareBlocksPerPage == 0;
    SendOpcode(RecorderCommand::WriteFirmwareBlock);
    SendU16(block);
    SendBytes(data.data(), data.size());
}

std::uint16_t RecorderLink::ReadFirmwareBlock(std::uint16_t block, FirmwareBlock& buffer) {
    std::lock_guard guard(lock_);
    SendOpcode(RecorderCommand::ReadFirmwareBlock);
    SendU16(block);
    std::uint8_t answered[2];
    ReceiveBytes(answered, sizeof answered);
    ReceiveBytes(buffer.data(), buffer.size());
    return LoadLe16(answered);
}

std::optional<bool> RecorderLink::ReadAutoDetect() {
    std::lock_guard guard(lock_);
    if (!SupportsAutoDetect())
        return std::nullopt;
    SendOpcode(RecorderCommand::ReadAutoDetect);
    return ReceiveByte() != 0;
}

void RecorderLink::WriteAutoDetect(bool on) {
    std::lock_guard guard(lock_);
    if (!SupportsAutoDetect())
        return;
    SendOpcode(RecorderCommand::WriteAutoDetect);
    SendByte(on ? 1 : 0);
}

std::optional<bool> RecorderLink::ReadWatermarks() {
    std::lock_guard guard(lock_);
    if (!SupportsWatermarks())
        return std::nullopt;
    SendOpcode(RecorderCommand::ReadWatermarks);
    return ReceiveByte() != 0;
}

void RecorderLink::WriteWatermarks(bool on) {
    std::lock_guard guard(lock_);
    if (!SupportsWatermarks())
        return;
    SendOpcode(RecorderCommand::WriteWatermarks);
    SendByte(on ? 1 : 0);
}

RecorderLink& TheLink() {
    static RecorderLink link;
    return link;
}

} // namespace rovik
