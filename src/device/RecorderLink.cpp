/*
 * Finds the recorder among the transport's ports and then runs its commands. Each command is an
 * opcode byte followed by request fields, with reply fields of fixed sizes read back in order.
 * Open and Identify probe each port without taking the lock. After that, Exchange, Ping,
 * ReadDebugInfo, WriteFirmwareBlock and Close serialize on lock_, and Transfer itself takes no
 * lock. open_ and clockOffset_ are atomic, so IsOpen and EstimatedRecorderTime can read them
 * without the lock. Identity, capabilities and the clock offset are cached from the last
 * successful reads.
 */
#include "device/RecorderLink.h"

#include "base/ByteOrder.h"
#include "base/Errors.h"

#include <array>
#include <chrono>
#include <thread>

namespace rovik {

namespace {

constexpr std::uint8_t StatusAccepted = 0;
constexpr unsigned PercentFull = 100;
constexpr unsigned ChargeLevelFull = 255;

} // namespace

unsigned BatteryPercent(std::uint8_t chargeLevel) {
    // The multiplication comes before the division, so a level of 255 gives 100 and 128 gives
    // 12800 / 255 = 50.
    return chargeLevel * PercentFull / ChargeLevelFull;
}

RecorderLink::RecorderLink(std::unique_ptr<LinkTransport> transport)
    : transport_(std::move(transport)) {}

RecorderLink::~RecorderLink() {
    Close();
}

// The current port is closed before the transport that opened it is replaced.
void RecorderLink::SetTransport(std::unique_ptr<LinkTransport> transport) {
    Close();
    transport_ = std::move(transport);
}

bool RecorderLink::Open() {
    if (IsOpen())
        return true;
    // Each new attempt starts from "no port". That value is also what remains when FindPorts
    // throws or returns no paths.
    openFailure_ = {LinkFailure::NoPort, {}, 0};
    std::vector<std::wstring> paths;
    try {
        paths = transport_->FindPorts();
    } catch (...) {
        return false;
    }
    for (const auto& path : paths) {
        try {
            port_ = transport_->OpenPort(path);
            if (port_ == nullptr) {
                // The system error is read straight after OpenPort returns, before any later call
                // can replace it.
                const SystemErrorCode code = LastSystemError();
                NoteOpenFailure({PortOpenFailure(code), path, code});
                continue;
            }
            open_ = true;
            if (Identify())
                return true;
            NoteOpenFailure({LinkFailure::NotRecorder, path, 0});
        } catch (const LinkException& e) {
            // A device that fails to answer is simply not the recorder.
            NoteOpenFailure({e.Reason(), path, e.Code()});
        } catch (...) {
            NoteOpenFailure({LinkFailure::Other, path, 0});
        }
        // The state is reset after any failure, so only a port that passed Identify stays open.
        open_ = false;
        port_.reset();
    }
    return false;
}

// Keeps the failure that tells the user most: of several candidate ports, the
// one that was there but refused (access, busy) or answered wrongly outranks
// one that was not there at all.
void RecorderLink::NoteOpenFailure(OpenFailure failure) {
    // Ties keep the failure noted first.
    if (static_cast<int>(failure.reason) > static_cast<int>(openFailure_.reason))
        openFailure_ = std::move(failure);
}

// Identification and capability query; false when the device is not a recorder.
// A failed or short transfer throws.
bool RecorderLink::Identify() {
    // Identification uses the shorter IdentifyTimeout, and the normal CommandTimeout is set only
    // once the device has proved to be a recorder.
    SetTimeouts(IdentifyTimeout);
    std::uint8_t ids[4];
    std::uint8_t rest[8];
    // The ids first: another device's answer ends before the rest.
    Transfer(RecorderCommand::Identify, {}, {{ids, 2}, {ids + 2, 2}});
    if (LoadLe16(ids) != RecorderVendorId || LoadLe16(ids + 2) != RecorderProductId)
        return false;
    // The rest holds version words from byte 0 and the serial number at byte 6, all little-endian.
    ReceiveBytes(rest, 6);
    ReceiveBytes(rest + 6, 2);
    RecorderIdentity identity;
    identity.vendorId = LoadLe16(ids);
    identity.productId = LoadLe16(ids + 2);
    for (std::size_t i = 0; i < identity.version.size(); ++i)
        identity.version[i] = LoadLe16(rest + 2 * i);
    identity.serialNumber = LoadLe16(rest + 6);

    CapabilityBytes capabilities;
    // Older firmware is not asked for capabilities and keeps the default CapabilityBytes.
    if (identity.version[1] >= CapabilitiesFromMinor) {
        std::uint8_t reply[2];
        Transfer(RecorderCommand::ReadCapabilities, {}, {{reply, 1}, {reply + 1, 1}});
        capabilities.hardwareVariant = reply[0];
        capabilities.second = reply[1];
    }
    // The cached identity and capabilities change only after every transfer of the probe has
    // succeeded.
    identity_ = identity;
    capabilities_ = capabilities;
    SetTimeouts(CommandTimeout);
    return true;
}

void RecorderLink::Close() {
    // Taking the lock makes Close wait for any exchange that is still running before the port goes
    // away.
    std::lock_guard guard(lock_);
    open_ = false;
    port_.reset();
}

bool RecorderLink::IsOpen() const {
    return open_.load();
}

void RecorderLink::SendBytes(const void* bytes, std::size_t count) {
    // A command sent while no port is open throws RovikException(0) before anything is written.
    if (port_ == nullptr)
        throw RovikException(0);
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    // The thread's last error, not the short count, is what the message names.
    if (port_->Write(p, count) != count)
        throw LinkException(LinkFailure::NoAnswer);
}

void RecorderLink::ReceiveBytes(void* buffer, std::size_t count) {
    if (port_ == nullptr)
        throw RovikException(0);
    auto* p = static_cast<std::uint8_t*>(buffer);
    // A short read throws LinkFailure::NoAnswer. This is how a device that stops answering shows
    // up in Open.
    if (port_->Read(p, count) != count)
        throw LinkException(LinkFailure::NoAnswer);
}

void RecorderLink::SetTimeouts(std::uint32_t milliseconds) {
    // Without a port this does nothing.
    if (port_ != nullptr)
        port_->SetTimeouts(milliseconds);
}

std::wstring RecorderLink::FirmwareVersionText() const {
    return FormatText(L"%u.%u.%u", unsigned{identity_.version[0]}, unsigned{identity_.version[1]},
                      unsigned{identity_.version[2]});
}

namespace {

std::array<std::uint8_t, 1> ByteField(unsigned value) {
    // Only the low 8 bits of the value are sent.
    return {static_cast<std::uint8_t>(value)};
}

std::array<std::uint8_t, 2> Le16Field(std::uint16_t value) {
    std::array<std::uint8_t, 2> bytes;
    StoreLe16(bytes.data(), value);
    return bytes;
}

std::array<std::uint8_t, 4> Le32Field(std::uint32_t value) {
    std::array<std::uint8_t, 4> bytes;
    StoreLe32(bytes.data(), value);
    return bytes;
}

} // namespace

// The caller has to hold lock_, or be inside Open, because Transfer takes no lock. Every field has
// to be sent or received in full, otherwise the matching Send or Receive throws.
void RecorderLink::Transfer(RecorderCommand command, RequestFields request, ReplyFields reply) {
    const auto opcode = static_cast<std::uint8_t>(command);
    SendBytes(&opcode, 1);
    for (const auto field : request)
        SendBytes(field.data(), field.size());
    for (const auto field : reply)
        ReceiveBytes(field.data(), field.size());
}

void RecorderLink::Exchange(RecorderCommand command, RequestFields request, ReplyFields reply) {
    std::lock_guard guard(lock_);
    Transfer(command, request, reply);
}

// Every failure, including a closed link, counts as "no answer" and returns false. A status other
// than 0 also returns false.
bool RecorderLink::Ping() {
    try {
        std::lock_guard guard(lock_);
        if (!IsOpen())
            return false;
        SetTimeouts(PingTimeout);
        std::uint8_t status = 0;
        Transfer(RecorderCommand::Ping, {}, {{&status, 1}});
        SetTimeouts(CommandTimeout);
        return status == StatusAccepted;
    } catch (...) {
        return false;
    }
}

bool RecorderLink::CheckPin(PinValue pin) {
    // The PIN goes out as its 32-bit wire form, little-endian, and a reply byte of 0 means
    // accepted.
    return ReplyByte(RecorderCommand::CheckPin, {Le32Field(pin.wire)}) == StatusAccepted;
}

void RecorderLink::CommitSettings() {
    Exchange(RecorderCommand::CommitSettings);
}

bool RecorderLink::ChangePin(PinValue current, PinValue next) {
    return ReplyByte(RecorderCommand::ChangePin, {Le32Field(current.wire), Le32Field(next.wire)}) ==
           StatusAccepted;
}

PowerState RecorderLink::ReadPowerState() {
    const auto reply = Reply<std::array<std::uint8_t, 2>>(RecorderCommand::ReadPowerState);
    PowerState state;
    state.chargeLevel = reply[0];
    state.charging = reply[1] != 0;
    return state;
}

RecorderTime RecorderLink::ReadClock() {
    const RecorderTime time =
        LoadLe32(Reply<std::array<std::uint8_t, 4>>(RecorderCommand::ReadClock).data());
    // The offset is host time minus recorder time. For example, host 1000 and recorder 990 give an
    // offset of 10, so at host time 1060 EstimatedRecorderTime returns 1050 without asking the
    // recorder.
    clockOffset_ = static_cast<RecorderTime>(CurrentRecorderTime() - time);
    return time;
}

void RecorderLink::WriteClock(RecorderTime time) {
    Exchange(RecorderCommand::WriteClock, {Le32Field(time)});
    // The offset changes only after the write has succeeded.
    clockOffset_ = static_cast<RecorderTime>(CurrentRecorderTime() - time);
}

RecorderTime RecorderLink::EstimatedRecorderTime() const {
    return static_cast<RecorderTime>(CurrentRecorderTime() - clockOffset_.load());
}

GainSettings RecorderLink::ReadGain() {
    return DecodeGain(Reply<GainPayload>(RecorderCommand::ReadGain));
}

void RecorderLink::WriteGain(const GainSettings& gain) {
    Exchange(RecorderCommand::WriteGain, {EncodeGain(gain)});
}

InputLevels RecorderLink::ReadLevels() {
    return DecodeLevels(Reply<LevelsPayload>(RecorderCommand::ReadLevels));
}

AcousticStart RecorderLink::ReadAcousticStart() {
    return DecodeAcousticStart(Reply<AcousticStartPayload>(RecorderCommand::ReadAcousticStart));
}

void RecorderLink::WriteAcousticStart(const AcousticStart& start) {
    Exchange(RecorderCommand::WriteAcousticStart, {EncodeAcousticStart(start)});
}

std::uint16_t RecorderLink::ReadAcousticLevel() {
    return DecodeAcousticLevel(Reply<AcousticLevelPayload>(RecorderCommand::ReadAcousticLevel));
}

SourceSettings RecorderLink::ReadSources() {
    return DecodeSources(Reply<SourcesPayload>(RecorderCommand::ReadSources));
}

void RecorderLink::WriteSources(const SourceSettings& sources) {
    Exchange(RecorderCommand::WriteSources, {EncodeSources(sources)});
}

unsigned RecorderLink::ReadSampleRate() {
    return ReplyByte(RecorderCommand::ReadSampleRate);
}

void RecorderLink::WriteSampleRate(unsigned index) {
    Exchange(RecorderCommand::WriteSampleRate, {ByteField(index)});
}

unsigned RecorderLink::ReadEncoding() {
    return ReplyByte(RecorderCommand::ReadEncoding);
}

void RecorderLink::WriteEncoding(unsigned index) {
    Exchange(RecorderCommand::WriteEncoding, {ByteField(index)});
}

RingSettings RecorderLink::ReadRing() {
    return DecodeRing(Reply<RingPayload>(RecorderCommand::ReadRing));
}

void RecorderLink::WriteRing(const RingSettings& ring) {
    Exchange(RecorderCommand::WriteRing, {EncodeRing(ring)});
}

TimerRecord RecorderLink::ReadTimer(unsigned index) {
    return DecodeTimer(Reply<TimerPayload>(RecorderCommand::ReadTimer, {ByteField(index)}));
}

void RecorderLink::WriteTimer(unsigned index, const TimerRecord& timer) {
    Exchange(RecorderCommand::WriteTimer, {ByteField(index), EncodeTimer(timer)});
}

void RecorderLink::WriteSerialNumber(std::uint16_t number) {
    Exchange(RecorderCommand::WriteSerialNumber, {Le16Field(number)});
    // The cached serial number is updated only after the recorder has taken the new one.
    identity_.serialNumber = number;
}

void RecorderLink::FormatNand() {
    Exchange(RecorderCommand::FormatNand);
}

std::wstring RecorderLink::ReadDebugInfo() {
    // The lock is held for the whole reply, so no other command can interleave with the pieces.
    std::lock_guard guard(lock_);
    Transfer(RecorderCommand::ReadDebugInfo);
    // Pieces of text, each after its length byte, up to a length of 0.
    std::wstring text;
    for (;;) {
        std::uint8_t length = 0;
        ReceiveBytes(&length, 1);
        if (length == 0)
            return text;
        // A length byte is at most 255, so any piece fits. Each byte becomes one wchar_t of the
        // text.
        std::uint8_t piece[UINT8_MAX];
        ReceiveBytes(piece, length);
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<wchar_t>(piece[i]);
    }
}

void RecorderLink::WriteFirmwareBlock(std::uint16_t block, const FirmwareBlock& data) {
    // The pause holds the lock: the battery reads wait while the recorder writes its flash.
    std::lock_guard guard(lock_);
    if (sectorPause_)
        std::this_thread::sleep_for(std::chrono::milliseconds(SectorPauseTime));
    // The flag is set after a block whose number is a multiple of FirmwareBlocksPerPage, so the
    // pause comes before the next block's write. After block 0, for example, the write of block 1
    // waits SectorPauseTime first.
    sectorPause_ = block % FirmwareBlocksPerPage == 0;
    Transfer(RecorderCommand::WriteFirmwareBlock, {Le16Field(block), data});
}

std::uint16_t RecorderLink::ReadFirmwareBlock(std::uint16_t block, FirmwareBlock& buffer) {
    std::uint8_t answered[2];
    // The reply starts with the block number the recorder answered for, followed by the block
    // itself. ReadFirmwareOut compares that number with the one it asked for.
    Exchange(RecorderCommand::ReadFirmwareBlock, {Le16Field(block)}, {answered, buffer});
    return LoadLe16(answered);
}

std::optional<bool> RecorderLink::ReadAutoDetect() {
    // Firmware without the feature gets no value, and no command is sent.
    if (!SupportsAutoDetect())
        return std::nullopt;
    return ReplyByte(RecorderCommand::ReadAutoDetect) != 0;
}

void RecorderLink::WriteAutoDetect(bool on) {
    // On firmware without the feature, the write is skipped without an error.
    if (SupportsAutoDetect())
        Exchange(RecorderCommand::WriteAutoDetect, {ByteField(on ? 1 : 0)});
}

std::optional<bool> RecorderLink::ReadWatermarks() {
    if (!SupportsWatermarks())
        return std::nullopt;
    return ReplyByte(RecorderCommand::ReadWatermarks) != 0;
}

void RecorderLink::WriteWatermarks(bool on) {
    if (SupportsWatermarks())
        Exchange(RecorderCommand::WriteWatermarks, {ByteField(on ? 1 : 0)});
}

RecorderLink& TheLink() {
    // The single link is built on the first call to TheLink and destroyed at program exit, and its
    // destructor closes the port.
    static RecorderLink link;
    return link;
}

} // namespace rovik
