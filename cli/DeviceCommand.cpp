// rovik device ...: the connected recorder's identity, clock, settings, timers and
// debug text, through the same link the manager uses.

#include "Cli.h"
#include "Json.h"
#include "Language.h"

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/TextFormat.h"
#include "base/Unicode.h"
#include "device/Pin.h"
#include "device/RecordSetup.h"
#include "device/RecorderLink.h"
#include "device/RecordingSettings.h"
#include "device/TimerRecord.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace rovik::cli {

namespace {

// Implements the five "rovik device" subcommands: info, clock, settings, timers and debug. CLI11
// fills the file-scope option variables through the Define functions, and only then does a Run
// function execute. Each Run builds a Connection, which picks the PIN from those variables, then
// opens the link, checks the PIN, reads from the recorder and prints either localized text lines
// or one JSON Lines record per item. Guarded wraps every Run so that a link that stops answering
// or vanishes mid-command gets an added second line saying which. The static RegisterCommand
// objects at the end tie each name to its option definer, guarded runner, example and status text.
constexpr const wchar_t* NotFoundText = L"Диктофон не найден.";
constexpr const wchar_t* NotFoundHint = L"Укажите его порт: --port PATH.";
constexpr const wchar_t* UnsupportedText = L"не поддерживается";
constexpr const wchar_t* PinNeededText =
    L"Диктофон защищён ПИН-кодом: укажите его (--pin-file F, ROVIK_PIN или --pin PIN).";

// Why no recorder could be used, in words that say what to do about it: one
// line of sentences, the first as the Windows program says it.
std::wstring OpenFailureText(const OpenFailure& failure) {
    // Points into failure.port, which outlives this call, so every case below can format it with
    // %ls.
    const wchar_t* port = failure.port.c_str();
    // The shared "not found" sentence that several cases put first.
    const std::wstring notFound = Tr(NotFoundText);
    switch (failure.reason) {
    // With no port named or none found, only a hint to name one helps.
    case LinkFailure::None:
    case LinkFailure::NoPort:
        return notFound + L" " + Tr(NotFoundHint);
    case LinkFailure::NoSuchPort:
        return FormatText(Tr(L"%ls Порта %ls нет.").c_str(), notFound.c_str(), port);
    case LinkFailure::Busy:
        return FormatText(Tr(L"Порт %ls занят: им пользуется другая программа.").c_str(), port);
    case LinkFailure::AccessDenied:
        // Two sentences: what failed, then how to get access to serial ports and that a new login
        // is needed.
        return FormatText(Tr(L"Нет доступа к порту %ls.").c_str(), port) + L" " +
               Tr(L"Вступите в группу dialout (sudo adduser $USER dialout) и войдите заново.");
    case LinkFailure::NoAnswer:
        return notFound + L" " +
               FormatText(
                   Tr(L"Устройство на порту %ls не отвечает (время ожидания истекло).").c_str(),
                   port);
    case LinkFailure::NotRecorder:
        return notFound + L" " +
               FormatText(Tr(L"Устройство на порту %ls отвечает, но это не Ровик-15.").c_str(),
                          port);
    case LinkFailure::Gone:
        return FormatText(Tr(L"Диктофон на порту %ls отключился.").c_str(), port);
    // Other falls through to the system's message for the stored error code.
    case LinkFailure::Other:
        break;
    }
    // The system's own words, read when the failure happened.
    return FileException(FileOperation::Open, failure.port, failure.code).Message();
}

// A command whose recorder stops answering or goes away part way says which
// after the device failure's own first line. A time-out has no system text of
// its own: the one the thread holds then is stale and is not shown.
template <int (*Run)()> int Guarded() {
    // Run is a template argument, so each Guarded<Run> is a separate argument-less function
    // returning int, like Run itself.
    try {
        return Run();
    } catch (const LinkException& e) {
        const std::wstring text = e.Message();
        // find gives npos when there is no newline, and substr(0, npos) keeps the whole text; for
        // "A\nB" first is "A".
        const std::wstring first = text.substr(0, text.find(L'\n'));
        switch (e.Reason()) {
        case LinkFailure::NoAnswer:
            throw TextException(first + L"\n" +
                                Tr(L"Диктофон перестал отвечать (время ожидания истекло)."));
        case LinkFailure::Gone:
            throw TextException(first + L"\n" + Tr(L"Диктофон отключился во время команды."));
        default:
            // Any other reason is rethrown as is; throw; keeps the exception's own type.
            throw;
        }
    }
}

// Written by CLI11 during parsing and read later by Connection and the Run functions; all five
// commands share these variables.
std::optional<std::string> portOption;
std::optional<std::string> pinOption;
std::optional<std::string> pinFile;
bool json = false;
// Set only by --set, which only DefineClock defines.
std::optional<std::string> clockSetting;

// The PIN of --pin, ROVIK_PIN or --pin-file: 1 to 8 digits.
std::optional<std::string> ChosenPin() {
    // pinOption may hold --pin or ROVIK_PIN, since --pin takes the environment variable as its
    // fallback; that is why the conflict message names both.
    std::optional<std::string> pin = pinOption;
    if (pinFile) {
        if (pin)
            throw UsageError("--pin-file and --pin (or ROVIK_PIN) exclude each other");
        BinaryFile file(PathFromNative(*pinFile), FileAccess::ReadExisting);
        // Room for the longest PIN, a CR LF and one byte more. An over-long line is still read
        // past the limit and rejected, rather than cut down to fit.
        char text[PinMaxLength + 3] = {};
        const std::uint32_t count = file.Read(text, sizeof text);
        pin = std::string(text, count);
        // Trailing CR and LF are dropped, so "1234\r\n" gives "1234".
        while (!pin->empty() && (pin->back() == '\n' || pin->back() == '\r'))
            pin->pop_back();
        // A file PIN must be non-empty, at most PinMaxLength long and digits only; "12a4" fails on
        // the letter.
        if (pin->empty() || pin->size() > PinMaxLength ||
            pin->find_first_not_of("0123456789") != std::string::npos)
            throw FormattedException(L"%ls\nВ файле нет ПИН-кода: ожидается строка из 1–8 цифр.",
                                     PathFromNative(*pinFile).c_str());
        return pin;
    }
    // A PIN from --pin or the environment is checked by the same rules but reported as a usage
    // error.
    if (pin && (pin->empty() || pin->size() > PinMaxLength ||
                pin->find_first_not_of("0123456789") != std::string::npos))
        throw UsageError("a PIN is 1 to 8 digits");
    return pin;
}

// A recorder found (or named), opened and past its PIN gate.
class Connection {
public:
    // The PIN is chosen in the constructor, so a bad or conflicting PIN option fails before any
    // port is opened.
    Connection() : port_(portOption), pin_(ChosenPin()) {}

    // Order matters: the transport is set, the link opened, and only then is the PIN checked. Each
    // failure throws a TextException with its own message.
    RecorderLink& Open() {
        // A named port replaces the default transport; without one the link uses SystemTransport
        // from link_'s initializer.
        if (port_)
            link_.SetTransport(NamedPortTransport(FromUtf8(*port_)));
        if (!link_.Open())
            throw TextException(OpenFailureText(link_.LastOpenFailure()));
        // An unprotected recorder is accepted with no PIN, even when one was given.
        if (link_.CheckPin(PinValue::None()))
            return link_;
        // The recorder is protected and no PIN was given: the message says both that the PIN is
        // wrong and how to supply one.
        if (!pin_)
            throw TextException(Tr(WrongPinText) + L" " + Tr(PinNeededText));
        if (!link_.CheckPin(PinValue::FromText(FromUtf8(*pin_))))
            throw TextException(WrongPinText);
        return link_;
    }

private:
    std::optional<std::string> port_;
    std::optional<std::string> pin_;
    RecorderLink link_{SystemTransport()};
};

// The recorder's clock as --set takes it: "2026-03-05 14:07:09".
std::wstring ClockText(RecorderTime time) {
    // Plain date and time text, the form ParseClock reads back.
    return PlainDateTime(RecorderTimeToSystemTime(time));
}

// The JSON form is an ISO-style local date and time.
JsonValue ClockJson(RecorderTime time) {
    return IsoLocalDateTime(RecorderTimeToSystemTime(time));
}

std::wstring YesNo(bool value) {
    return value ? Tr(L"да") : Tr(L"нет");
}
// An absent value means the recorder did not report the setting, shown as "not supported".
std::wstring YesNo(std::optional<bool> value) {
    return value ? YesNo(*value) : Tr(UnsupportedText);
}

std::wstring BatteryText(const PowerState& power) {
    // While charging, the charging text replaces the percentage; otherwise a level BatteryPercent
    // maps to 80 prints "80%", because %% writes a literal percent sign.
    return power.charging ? Tr(ChargingText)
                          : FormatText(L"%u%%", BatteryPercent(power.chargeLevel));
}

int RunInfo() {
    Connection connection;
    RecorderLink& link = connection.Open();
    // Power and clock are read once, before the output form is chosen, so text and JSON show the
    // same readings.
    const PowerState power = link.ReadPowerState();
    const RecorderTime clock = link.ReadClock();
    if (json) {
        // JSON carries the raw level and the raw clock value next to their readable forms.
        PrintJsonLine(JsonObject("device")
                          .Add("serialNumber", link.SerialNumber())
                          .Add("firmwareVersion", link.FirmwareVersionText())
                          .Add("hardwareVariant", link.HardwareVariant())
                          .Add("battery", JsonObject()
                                              .Add("level", power.chargeLevel)
                                              .Add("percent", BatteryPercent(power.chargeLevel))
                                              .Add("charging", power.charging)
                                              .Add("text", BatteryText(power)))
                          .Add("clock", ClockJson(clock))
                          .Add("clockValue", clock));
        return ExitSuccess;
    }
    // Brace initialization forbids narrowing, so this compiles only if the serial number fits an
    // unsigned for %u.
    PrintLine(FormatText(Tr(L"Серийный номер: %u").c_str(), unsigned{link.SerialNumber()}));
    PrintLine(Tr(L"Версия прошивки: ") + link.FirmwareVersionText());
    PrintLine(Tr(L"Батарея: ") + BatteryText(power));
    PrintLine(Tr(L"Дата и время: ") + ClockText(clock));
    return ExitSuccess;
}

// "now" or "YYYY-MM-DD HH:MM:SS" within the clock dialog's range.
RecorderTime ParseClock(const std::string& text) {
    if (text == "now")
        return CurrentRecorderTime();
    unsigned year, month, day, hour, minute, second;
    // tail catches anything after the seconds. With "2026-03-05 14:07:09x" sscanf returns 7 and
    // the != 6 test rejects it; missing fields give fewer than 6.
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4u-%2u-%2u %2u:%2u:%2u%c", &year, &month, &day, &hour, &minute,
                    &second, &tail) != 6)
        throw UsageError("--set takes now or \"YYYY-MM-DD HH:MM:SS\"");
    CalendarTime wanted;
    wanted.year = static_cast<std::uint16_t>(year);
    wanted.month = static_cast<std::uint16_t>(month);
    wanted.day = static_cast<std::uint16_t>(day);
    wanted.hour = static_cast<std::uint16_t>(hour);
    wanted.minute = static_cast<std::uint16_t>(minute);
    wanted.second = static_cast<std::uint16_t>(second);
    // The day's upper bound is not checked here; that is left to the round trip below.
    if (year < EarliestClockTime.year || year > LatestClockTime.year || month < 1 || month > 12 ||
        day < 1 || hour > 23 || minute > 59 || second > 59)
        throw UsageError("the recorder's clock takes dates from 2000-01-01 to 2035-12-31");
    // The text is converted to recorder time and back. If the year, month or day comes back
    // different, for example a day past the month's end shifted by the conversion, the date does
    // not exist.
    const RecorderTime time = SystemTimeToRecorderTime(wanted);
    const CalendarTime back = RecorderTimeToSystemTime(time);
    if (back.year != wanted.year || back.month != wanted.month || back.day != wanted.day)
        throw UsageError(HelpText("no such date: %1", {text}));
    return time;
}

// The json parameter shadows the file-scope flag; RunClock passes that flag in.
void PrintClock(RecorderTime clock, bool json) {
    if (json)
        PrintJsonLine(JsonObject("clock").Add("clock", ClockJson(clock)).Add("clockValue", clock));
    else
        PrintLine(ClockText(clock));
}

int RunClock() {
    const std::optional<std::string>& set = clockSetting;
    Connection connection;
    // --set is parsed before the link is opened, so a malformed time fails before the port is
    // touched.
    const std::optional<RecorderTime> wanted =
        set ? std::optional<RecorderTime>(ParseClock(*set)) : std::nullopt;
    RecorderLink& link = connection.Open();
    if (wanted) {
        // "now" is taken again at the last moment so that the recorder gets the PC's second.
        link.WriteClock(*set == "now" ? CurrentRecorderTime() : *wanted);
        // After writing, the link's estimated recorder time is printed; the clock is not read
        // again.
        PrintClock(link.EstimatedRecorderTime(), json);
    } else {
        PrintClock(link.ReadClock(), json);
    }
    return ExitSuccess;
}

// Bit i of the mask names SourceNames[i], and bits past the table are ignored. Mask 0b101 gives
// names 0 and 2 joined by ", ", and an empty mask gives "нет".
std::wstring SourcesText(SourceMask mask) {
    std::wstring text;
    for (std::size_t bit = 0; bit < std::size(SourceNames); ++bit)
        if (mask & (1u << bit))
            text += (text.empty() ? L"" : L", ") + Tr(SourceNames[bit]);
    return text.empty() ? Tr(L"нет") : text;
}

// Leftover seconds are dropped: 5430 seconds gives 1 hour 30 minutes. The nouns take their counted
// form for each number.
std::wstring HoursMinutes(std::uint32_t seconds) {
    const std::uint32_t hours = seconds / SecondsPerHour;
    const std::uint32_t minutes = seconds % SecondsPerHour / SecondsPerMinute;
    return FormatText(L"%u %ls %u %ls", hours, CountedNoun(hours, PluralUnit::Hour).c_str(),
                      minutes, CountedNoun(minutes, PluralUnit::Minute).c_str());
}

int RunSettings() {
    Connection connection;
    RecorderLink& link = connection.Open();
    const SettingsReading reading = ReadRecordingSettings(link);
    const RecordingSettings& s = reading.settings;
    const std::optional<bool> autoDetect = reading.autoDetect;
    const std::optional<bool> watermarks = reading.watermarks;
    // The gain scale's bounds depend on the hardware variant and are printed beside the gains.
    const GainScale scale = GainScaleFor(link.HardwareVariant());
    // Optional: with no maximum for this encoding, rate and mono mix, the text shows "-".
    const auto maxRing = MaxRingDuration(s.encoding, s.sampleRate, s.sources.mono);
    // These guards keep out-of-table indices from indexing the tables. An unknown encoding prints
    // its number, and an unknown rate prints "неизвестна (N)" in text and hertz null in JSON.
    const bool knownRate = s.sampleRate < SampleRateTable.size();
    const bool knownEncoding = s.encoding < EncodingTable.size();
    const std::wstring encodingName =
        knownEncoding ? Tr(EncodingTable[s.encoding].text) : FormatText(L"%u", s.encoding);

    if (json) {
        PrintJsonLine(
            JsonObject("settings")
                .Add("gain", JsonObject()
                                 .Add("left", s.gain.left)
                                 .Add("right", s.gain.right)
                                 .Add("manual", s.gain.manual)
                                 .Add("scaleMin", scale.min)
                                 .Add("scaleMax", scale.max))
                .Add("sources", JsonObject()
                                    .Add("left", s.sources.left)
                                    .Add("right", s.sources.right)
                                    .Add("mono", s.sources.mono))
                .Add("acousticStart",
                     JsonObject()
                         .Add("threshold", s.acousticStart.threshold)
                         .Add("thresholdDb", ThresholdDb(s.acousticStart.threshold))
                         .Add("offDelay", s.acousticStart.offDelay)
                         .Add("enabled", s.acousticStart.enabled))
                .Add("ring", JsonObject()
                                 .Add("duration", s.ring.duration)
                                 .Add("enabled", s.ring.enabled)
                                 .Add("maxDuration", maxRing))
                .Add("encoding", JsonObject().Add("index", s.encoding).Add("name", encodingName))
                .Add("sampleRate",
                     JsonObject()
                         .Add("index", s.sampleRate)
                         .Add("hertz", knownRate ? JsonValue(SampleRateTable[s.sampleRate])
                                                 : JsonValue(nullptr)))
                .Add("autoDetect", autoDetect)
                .Add("watermarks", watermarks));
        return ExitSuccess;
    }
    // The text form shows the gains in dB alongside the threshold's dB and raw values.
    PrintLine(Tr(L"Ручная регулировка уровня: ") + YesNo(s.gain.manual));
    PrintLine(FormatText(Tr(L"Уровень записи, дБ: левый %d, правый %d (шкала от %d до %d)").c_str(),
                         s.gain.left, s.gain.right, scale.min, scale.max));
    PrintLine(Tr(L"Акустопуск: ") + YesNo(s.acousticStart.enabled));
    PrintLine(FormatText(Tr(L"Пороговый уровень, дБ: %d (%u)").c_str(),
                         ThresholdDb(s.acousticStart.threshold), s.acousticStart.threshold));
    PrintLine(FormatText(Tr(L"Задержка отключения, с: %u").c_str(), s.acousticStart.offDelay));
    PrintLine(Tr(L"Левый канал: ") + SourcesText(s.sources.left));
    PrintLine(Tr(L"Правый канал: ") + SourcesText(s.sources.right));
    PrintLine(Tr(L"Только левый канал (моно): ") + YesNo(s.sources.mono));
    // autoDetect and watermarks are optional: text shows "not supported" when absent, and JSON
    // gets the optional as is.
    PrintLine(Tr(L"Автоматическое определение источников: ") + YesNo(autoDetect));
    PrintLine(Tr(L"Кодирования сигнала: ") + encodingName);
    PrintLine(Tr(L"Частота дискретизации: ") +
              (knownRate ? FormatText(Tr(L"%u Гц").c_str(), SampleRateTable[s.sampleRate])
                         : FormatText(Tr(L"неизвестна (%u)").c_str(), s.sampleRate)));
    PrintLine(Tr(L"Водяные знаки: ") + YesNo(watermarks));
    PrintLine(Tr(L"Запись в кольце: ") + YesNo(s.ring.enabled));
    PrintLine(Tr(L"Длительность кольца: ") + HoursMinutes(s.ring.duration));
    PrintLine(Tr(L"Максимальная длительность: ") + (maxRing ? HoursMinutes(*maxRing) : L"-"));
    return ExitSuccess;
}

int RunTimers() {
    Connection connection;
    RecorderLink& link = connection.Open();
    // The clock is read before the timers and its value dropped. The time the timers are compared
    // with is the link's estimate, taken after all timer reads.
    link.ReadClock();
    std::vector<TimerRecord> timers;
    // Timers are indexed from 0 here but numbered from 1 in both outputs.
    for (unsigned i = 0; i < TimerCount; ++i)
        timers.push_back(link.ReadTimer(i));
    const RecorderTime now = link.EstimatedRecorderTime();

    if (json) {
        for (unsigned i = 0; i < TimerCount; ++i) {
            const TimerRecord& t = timers[i];
            // The next switch-on is computed for every timer, but JSON reports it only for enabled
            // ones, else null.
            const auto next = NextSwitchOn(t, now);
            PrintJsonLine(JsonObject("timer")
                              .Add("number", i + 1)
                              .Add("enabled", t.enabled)
                              .Add("priority", t.priority)
                              .Add("repeat", t.repeat)
                              .Add("start", ClockJson(t.start))
                              .Add("startValue", t.start)
                              .Add("duration", t.duration)
                              .Add("period", t.period)
                              .Add("nextSwitchOn",
                                   t.enabled && next ? ClockJson(*next) : JsonValue(nullptr)));
        }
        return ExitSuccess;
    }
    for (unsigned i = 0; i < TimerCount; ++i) {
        const TimerRecord& t = timers[i];
        std::wstring line = FormatText(Tr(L"Таймер %u: ").c_str(), i + 1);
        // A disabled timer gets only its number and "выключен".
        if (!t.enabled) {
            PrintLine(line + Tr(L"выключен"));
            continue;
        }
        std::wstring start, duration, period, next;
        FormatRecorderDateTime(t.start, start);
        FormatDurationWords(t.duration, duration);
        line += Tr(L"включение ") + start + Tr(L", длительность ") + duration;
        // The period is shown only for repeating timers.
        if (t.repeat) {
            FormatDurationWords(t.period, period);
            line += Tr(L", период ") + period;
        }
        if (t.priority)
            line += Tr(L", приоритет");
        // When NextSwitchOn gives no time, the line says there is no next switch-on.
        if (const auto when = NextSwitchOn(t, now)) {
            FormatRecorderDateTime(*when, next);
            line += Tr(L", очередное включение ") + next;
        } else {
            line += Tr(L", очередного включения нет");
        }
        PrintLine(line);
    }
    return ExitSuccess;
}

int RunDebug() {
    Connection connection;
    RecorderLink& link = connection.Open();
    std::wstring text = link.ReadDebugInfo();
    // Only one trailing newline is removed; text ending in "\n\n" keeps one.
    if (!text.empty() && text.back() == L'\n')
        text.pop_back();
    if (json)
        PrintJsonLine(JsonObject("debug").Add("text", text));
    else
        PrintLine(text);
    return ExitSuccess;
}

// envname makes CLI11 take ROVIK_PORT or ROVIK_PIN when the option is absent from the command
// line. --pin-file has no environment fallback.
void DefineConnection(CLI::App& app) {
    AddValueOption(app, "--port", portOption, "PATH",
                   "the recorder's serial port (default: $ROVIK_PORT, else found\n"
                   "by itself)");
    app.get_option("--port")->envname("ROVIK_PORT");
    AddValueOption(app, "--pin", pinOption, "PIN",
                   "the recorder's PIN, 1 to 8 digits (default: $ROVIK_PIN); on\n"
                   "the command line it shows in ps: prefer --pin-file");
    app.get_option("--pin")->envname("ROVIK_PIN");
    AddValueOption(app, "--pin-file", pinFile, "F", "the PIN: the first line of F");
}

// Used by info, settings, timers and debug, which all write to the same json flag.
void DefineJson(CLI::App& app) {
    DefineConnection(app);
    app.add_flag("--json", json, "the same as JSON Lines");
}

// The clock command adds --set and gives --json its own help text; RunClock reads both.
void DefineClock(CLI::App& app) {
    DefineConnection(app);
    AddValueOption(app, "--set", clockSetting, "now|\"YYYY-MM-DD HH:MM:SS\"",
                   "set the clock to the PC's time or the time given");
    app.add_flag("--json", json, "the clock as a JSON Lines record");
}

// The exit statuses listed in each device command's help.
constexpr const char* DeviceStatuses =
    "0    done\n"
    "2    a wrong command line\n"
    "3    no recorder, or it failed: the message says why (busy port,\n"
    "     permission denied, no answer, not a Ровик-15, wrong PIN, unplugged)";

// Namespace-scope registrations, built during static initialization, each pairing a command name
// and summary with its option definer, guarded runner, examples and statuses.
const RegisterCommand info{
    {"device info", "the recorder's serial number, firmware, battery and clock", DefineJson,
     Guarded<RunInfo>, "rovik device info\nROVIK_PORT=/dev/ttyACM0 rovik device info --json",
     DeviceStatuses}};
const RegisterCommand clock{{"device clock", "show or set the recorder's clock", DefineClock,
                             Guarded<RunClock>, "rovik device clock --set now", DeviceStatuses}};
const RegisterCommand settings{{"device settings", "the recording settings", DefineJson,
                                Guarded<RunSettings>,
                                "rovik device settings --pin-file ~/.rovik-pin", DeviceStatuses}};
const RegisterCommand timers{{"device timers", "the five timers with their next switch-on",
                              DefineJson, Guarded<RunTimers>, "rovik device timers",
                              DeviceStatuses}};
const RegisterCommand debug{{"device debug", "the recorder's debug text", DefineJson,
                             Guarded<RunDebug>, "rovik device debug --port /dev/rovik-15",
                             DeviceStatuses}};

} // namespace

} // namespace rovik::cli
