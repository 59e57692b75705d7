/*
 * Carries out the recording settings window's exchanges with the recorder. RecordSetupSession
 * holds two copies of the settings: current_ for what the user has set and opening_ for what Read
 * found. The live groups (encoding, sample rate, gain, sources) are marked in pending_ and written
 * by WritePending, usually from Tick. The other settings stay in current_ until Commit. Read has
 * to come first, and Check has to run before Commit, because Check is what stores the off delay
 * and the ring duration.
 */
#include "device/RecordSetup.h"

#include "base/Errors.h"
#include "base/TextFormat.h"
#include "device/RecorderLink.h"

#include <algorithm>

namespace rovik {

namespace {

constexpr const wchar_t* NoMaximumText = L"-";

} // namespace

// The fields are, in order: manual gain, not mono, acoustic start on, and ring on.
SetupEnabling EnablingFor(const RecordingSettings& settings) {
    return {settings.gain.manual, !settings.sources.mono, settings.acousticStart.enabled,
            settings.ring.enabled};
}

SettingsReading ReadRecordingSettings(RecorderLink& link) {
    SettingsReading read;
    RecordingSettings& settings = read.settings;
    settings.gain = link.ReadGain();
    settings.sources = link.ReadSources();
    settings.acousticStart = link.ReadAcousticStart();
    settings.ring = link.ReadRing();
    settings.sampleRate = link.ReadSampleRate();
    settings.encoding = link.ReadEncoding();
    read.autoDetect = link.ReadAutoDetect();
    read.watermarks = link.ReadWatermarks();
    // A firmware without auto detect or watermarks gets false in the settings, while the optional
    // still records that the setting is missing.
    settings.autoDetect = read.autoDetect.value_or(false);
    settings.watermarks = read.watermarks.value_or(false);
    return read;
}

std::wstring HoursMinutesText(std::uint32_t seconds) {
    // Any leftover seconds are dropped. For example, 268380 seconds give 74 hours and 1980
    // seconds, and the 1980 seconds give 33 minutes.
    const std::uint32_t hours = seconds / SecondsPerHour;
    const std::uint32_t minutes = (seconds % SecondsPerHour) / SecondsPerMinute;
    return FormatText(L"%u %ls %u %ls", hours, PluralForm(hours, PluralUnit::Hour), minutes,
                      PluralForm(minutes, PluralUnit::Minute));
}

std::wstring MaxRingText(const RecordingSettings& settings) {
    const auto maximum =
        MaxRingDuration(settings.encoding, settings.sampleRate, settings.sources.mono);
    // MaxRingDuration gives no value for a sample rate the recorder should not report, and that
    // case shows as "-".
    return maximum ? HoursMinutesText(*maximum) : NoMaximumText;
}

unsigned SampleRateFromSelection(int selection) {
    const int last = static_cast<int>(SampleRateTable.size()) - 1;
    // A negative selection or one beyond the table becomes the last index. With five rates, -1 and
    // 7 both give 4, while 2 stays 2.
    return static_cast<unsigned>(selection < 0 || selection > last ? last : selection);
}

void RecordSetupSession::Read() {
    const SettingsReading read = ReadRecordingSettings(link_);
    hasAutoDetect_ = read.autoDetect.has_value();
    hasWatermarks_ = read.watermarks.has_value();
    current_ = read.settings;
    opening_ = read.settings;
    // Nothing is pending after a read, so Tick writes nothing until the user changes a live group.
    pending_ = 0;
}

void RecordSetupSession::SetManualGain(bool manual) {
    current_.gain.manual = manual;
    // Only the mark is set here; the write happens in the next WritePending.
    pending_ |= PendingGain;
}

void RecordSetupSession::MoveLeftGain(int gain, bool separate) {
    current_.gain.left = gain;
    if (!separate)
        current_.gain.right = gain;
    pending_ |= PendingGain;
}

void RecordSetupSession::MoveRightGain(int gain, bool separate) {
    current_.gain.right = gain;
    if (!separate)
        current_.gain.left = gain;
    pending_ |= PendingGain;
}

void RecordSetupSession::SetSources(SourceMask left, SourceMask right) {
    current_.sources.left = left;
    current_.sources.right = right;
    pending_ |= PendingSources;
}

void RecordSetupSession::SetMono(bool mono) {
    current_.sources.mono = mono;
    pending_ |= PendingSources;
}

void RecordSetupSession::SetEncoding(unsigned encoding) {
    current_.encoding = encoding;
    pending_ |= PendingEncoding;
}

void RecordSetupSession::SetSampleRate(unsigned sampleRate) {
    current_.sampleRate = sampleRate;
    pending_ |= PendingSampleRate;
}

// A delay outside the range leaves the stored delay unchanged.
bool RecordSetupSession::SetOffDelay(int seconds) {
    if (seconds < static_cast<int>(OffDelayMin) || seconds > static_cast<int>(OffDelayMax))
        return false;
    current_.acousticStart.offDelay = static_cast<std::uint32_t>(seconds);
    return true;
}

// The groups are always written in the same order: encoding, sample rate, gain, sources.
void RecordSetupSession::WritePending() {
    // Each flag is cleared once its group is written: a failure leaves the rest pending.
    if (pending_ & PendingEncoding) {
        link_.WriteEncoding(current_.encoding);
        pending_ &= ~PendingEncoding;
    }
    if (pending_ & PendingSampleRate) {
        link_.WriteSampleRate(current_.sampleRate);
        pending_ &= ~PendingSampleRate;
    }
    if (pending_ & PendingGain) {
        link_.WriteGain(current_.gain);
        pending_ &= ~PendingGain;
    }
    if (pending_ & PendingSources) {
        link_.WriteSources(current_.sources);
        pending_ &= ~PendingSources;
    }
}

TickReadings RecordSetupSession::Tick() {
    // The pending groups are written before the readings, so the meters reflect the settings the
    // user just chose.
    WritePending();
    TickReadings readings;
    if (current_.acousticStart.enabled) {
        readings.acousticLevel = link_.ReadAcousticLevel();
        // The comparison is strict, so a level equal to the threshold does not count as above it.
        readings.aboveThreshold = *readings.acousticLevel > current_.acousticStart.threshold;
    }
    readings.levels = link_.ReadLevels();
    return readings;
}

SetupFault RecordSetupSession::Check(const SetupEntry& entry) {
    if (!SetOffDelay(entry.offDelay))
        return SetupFault::OffDelay;
    // The total is computed in 64 bits, so large hour counts cannot overflow. For example, 74
    // hours and 33 minutes give (74 * 60 + 33) * 60 = 268380 seconds.
    const std::int64_t duration =
        (std::int64_t{entry.ringHours} * 60 + entry.ringMinutes) * SecondsPerMinute;
    // The clamped duration is stored whether or not the ring is enabled, and even when the ring
    // check below then reports a fault.
    current_.ring.duration =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(duration, 0, UINT32_MAX));
    if (current_.ring.enabled) {
        const auto maximum =
            MaxRingDuration(current_.encoding, current_.sampleRate, current_.sources.mono);
        // An enabled ring needs a positive duration, a known maximum, and a duration no larger
        // than that maximum.
        if (duration <= 0 || !maximum || duration > *maximum)
            return SetupFault::RingDuration;
    }
    return SetupFault::None;
}

// Each group is written only when it differs from opening_, and opening_ is then updated. A
// failure part-way therefore leaves only the unwritten groups differing, and a repeated Commit
// does not write the same group again. CommitSettings comes last, after the pending live groups.
void RecordSetupSession::Commit() {
    if (current_.acousticStart != opening_.acousticStart) {
        link_.WriteAcousticStart(current_.acousticStart);
        opening_.acousticStart = current_.acousticStart;
    }
    if (current_.ring != opening_.ring) {
        link_.WriteRing(current_.ring);
        opening_.ring = current_.ring;
    }
    if (current_.autoDetect != opening_.autoDetect) {
        link_.WriteAutoDetect(current_.autoDetect);
        opening_.autoDetect = current_.autoDetect;
    }
    if (current_.watermarks != opening_.watermarks) {
        link_.WriteWatermarks(current_.watermarks);
        opening_.watermarks = current_.watermarks;
    }
    WritePending();
    link_.CommitSettings();
}

// The live groups are compared with opening_ whether or not they are still pending. Neither
// current_ nor opening_ is changed here.
void RecordSetupSession::Revert() {
    if (current_.encoding != opening_.encoding)
        link_.WriteEncoding(opening_.encoding);
    if (current_.sampleRate != opening_.sampleRate)
        link_.WriteSampleRate(opening_.sampleRate);
    if (current_.gain != opening_.gain)
        link_.WriteGain(opening_.gain);
    if (current_.sources != opening_.sources)
        link_.WriteSources(opening_.sources);
}

} // namespace rovik
