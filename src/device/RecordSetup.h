#pragma once

// What the recording settings window does with the recorder, apart from the
// window: it reads the settings, keeps the live groups (gain, sources, encoding,
// sample rate) written as the user changes them, reads the levels for the
// meters, checks and commits the rest on OK and puts the live groups back on
// Cancel. Every recorder failure arrives as RovikException.

#include "device/RecordingSettings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rovik {

class RecorderLink;

// The live groups waiting to be written, in the order they are written.
enum PendingGroup : unsigned {
    PendingEncoding = 0x01,
    PendingSampleRate = 0x02,
    PendingGain = 0x04,
    PendingSources = 0x08,
};

// Which groups of controls the settings allow the user to change.
struct SetupEnabling {
    bool gain = false;          // manual gain: both gain sliders, their labels, separate gain
    bool rightSources = false;  // not mono
    bool acousticStart = false; // threshold, meter, countdown, off delay
    bool ring = false;          // ring hours and minutes
};
SetupEnabling EnablingFor(const RecordingSettings& settings);

// The settings as the recorder holds them, read in the window's order: gain,
// sources, acoustic start, ring, sample rate, encoding, auto detect, watermarks.
// A firmware without auto detect or watermarks gives no value for them (and
// false in settings).
struct SettingsReading {
    RecordingSettings settings;
    std::optional<bool> autoDetect;
    std::optional<bool> watermarks;
};
SettingsReading ReadRecordingSettings(RecorderLink& link);

// A ring duration in words: "74 часа 33 минуты".
std::wstring HoursMinutesText(std::uint32_t seconds);
// The maximum ring duration as the window shows it, or "-" when the sample rate
// is one the recorder should not report.
std::wstring MaxRingText(const RecordingSettings& settings);

// The sample-rate list's selection as an index: none or beyond the table is the last rate.
unsigned SampleRateFromSelection(int selection);

// What OK reads from the window's edits, as signed numbers.
struct SetupEntry {
    int offDelay = 0;
    int ringHours = 0;
    int ringMinutes = 0;
};

enum class SetupFault { None, OffDelay, RingDuration };

constexpr const wchar_t* OffDelayRangeFormat =
    L"Задержка отключения акустопуска должна быть в диапазоне от %u до %u секунд.";
constexpr const wchar_t* WrongRingDurationText = L"Неправильная длительность кольца.";

// What one polling tick read.
struct TickReadings {
    InputLevels levels;
    // Only while acoustic start is on.
    std::optional<std::uint16_t> acousticLevel;
    // The acoustic level lies above the threshold: the countdown starts again.
    bool aboveThreshold = false;
};

class RecordSetupSession {
public:
    explicit RecordSetupSession(RecorderLink& link) : link_(link) {}

    // Reads gain, sources, acoustic start, ring, sample rate, encoding, auto
    // detect and watermarks, in that order; they become the opening values.
    void Read();
    const RecordingSettings& Current() const { return current_; }
    const RecordingSettings& Opening() const { return opening_; }
    unsigned Pending() const { return pending_; }
    bool HasAutoDetect() const { return hasAutoDetect_; }
    bool HasWatermarks() const { return hasWatermarks_; }

    // The user's changes. The live groups become pending.
    void SetManualGain(bool manual);
    // A gain slider moved; the other channel follows unless gains are separate.
    void MoveLeftGain(int gain, bool separate);
    void MoveRightGain(int gain, bool separate);
    void SetSources(SourceMask left, SourceMask right);
    void SetMono(bool mono);
    void SetEncoding(unsigned encoding);
    void SetSampleRate(unsigned sampleRate);
    void SetAcousticStartEnabled(bool enabled) { current_.acousticStart.enabled = enabled; }
    void SetThreshold(std::uint32_t threshold) { current_.acousticStart.threshold = threshold; }
    // True (and taken) when the delay lies in OffDelayMin..OffDelayMax.
    bool SetOffDelay(int seconds);
    void SetRingEnabled(bool enabled) { current_.ring.enabled = enabled; }
    void SetAutoDetect(bool on) { current_.autoDetect = on; }
    void SetWatermarks(bool on) { current_.watermarks = on; }

    // The polling tick: writes what is pending (encoding, sample rate, gain,
    // sources), then reads the acoustic level while acoustic start is on, then
    // the input levels.
    TickReadings Tick();
    void WritePending();

    // OK's checks: takes the off delay and the ring duration from the entry, or
    // names the first that is wrong. A disabled ring's duration is not checked.
    SetupFault Check(const SetupEntry& entry);
    // OK's writes after Check: acoustic start, ring, auto detect and watermarks
    // where they differ from the opening values, what is pending, and the commit.
    void Commit();
    // Cancel: the live groups that differ from the opening values get them back.
    void Revert();

private:
    RecorderLink& link_;
    RecordingSettings current_;
    RecordingSettings opening_;
    unsigned pending_ = 0;
    bool hasAutoDetect_ = false;
    bool hasWatermarks_ = false;
};

} // namespace rovik
