// The recorder link against the simulator: identification, the exact bytes of
// every command, version gates, time-outs, faults and the lock.

#include "device/SimulatedRecorder.h"

#include "base/Errors.h"
#include "device/RecorderLink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace rovik;
using namespace rovik::test;

namespace {

using Clock = std::chrono::steady_clock;
using Settings = std::map<std::string, std::string>;

class LinkExchange : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SimulatedRecorder::Available())
            GTEST_SKIP() << "no recorder simulator in this run";
    }

    // A simulator with the given settings and a link opened to it, the log cleared.
    void Connect(const std::map<std::string, std::string>& settings = {}) {
        // A second call replaces both the simulator and the link, so a test can start again
        // against a fresh recorder halfway through.
        sim = std::make_unique<SimulatedRecorder>(settings);
        link = std::make_unique<RecorderLink>(NamedPortTransport(sim->PortPath()));
        // ASSERT_TRUE inside a helper only returns from Connect; the calling test runs on unless
        // it checks for a fatal failure itself.
        ASSERT_TRUE(link->Open());
        // Clearing the log drops the identification requests that Open sent, so Requests() shows
        // only the commands the test issues, which is why the expected lists below begin with the
        // ping "00" and not "01".
        sim->Control("clear-log");
    }

    // Simulator from the last Connect; null until Connect runs.
    std::unique_ptr<SimulatedRecorder> sim;
    // Link opened by Connect to the port of sim.
    std::unique_ptr<RecorderLink> link;
};

// Writes bytes as lowercase two-digit hex separated by single spaces, the form the simulator's
// request log uses; for example {0x1f, 0x02} gives "1f 02".
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Room for a space, two hex digits and the terminator.
    char part[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Only the first byte is written without a leading space.
        std::snprintf(part, sizeof part, i ? " %02x" : "%02x", bytes[i]);
        out += part;
    }
    return out;
}

// Open sends the identification "01" and then, on firmware 1.4.7, the capability query "22"; the
// serial, variant and capability values set in the simulator come back through the link's
// accessors.
TEST_F(LinkExchange, OpenIdentifiesTheRecorderAndQueriesItsCapabilities) {
    SimulatedRecorder recorder(Settings{
        {"version", "1.4.7"}, {"serial", "51234"}, {"variant", "5"}, {"capability2", "9"}});
    RecorderLink own(NamedPortTransport(recorder.PortPath()));
    ASSERT_TRUE(own.Open());
    EXPECT_TRUE(own.IsOpen());
    EXPECT_EQ(own.Identity().vendorId, RecorderVendorId);
    EXPECT_EQ(own.Identity().productId, RecorderProductId);
    EXPECT_EQ(own.FirmwareVersionText(), L"1.4.7");
    EXPECT_EQ(own.SerialNumber(), 51234);
    EXPECT_EQ(own.HardwareVariant(), 5);
    EXPECT_EQ(own.Capabilities().second, 9);
    // This recorder is local and its log was never cleared, so the log holds exactly the two
    // requests Open made.
    EXPECT_EQ(recorder.Requests(), (std::vector<std::string>{"01", "22"}));

    own.Close();
    EXPECT_FALSE(own.IsOpen());
    // After Close the ping fails, but the identification cached at Open can still be read.
    EXPECT_FALSE(own.Ping());
    EXPECT_EQ(own.SerialNumber(), 51234) << "identification outlives Close";
}

TEST_F(LinkExchange, VersionGatesKeepOptionalCommandsFromOlderFirmware) {
    struct Case {
        const char* version;
        bool capabilities, autoDetect, watermarks;
    };
    // Three firmware versions: 1.2.9 gets no optional commands, 1.3.0 adds the capability and
    // auto-detect commands, and 1.4.0 adds the watermark commands as well.
    for (const Case c : {Case{"1.2.9", false, false, false}, Case{"1.3.0", true, true, false},
                         Case{"1.4.0", true, true, true}}) {
        SCOPED_TRACE(c.version);
        SimulatedRecorder recorder(Settings{{"version", c.version}, {"variant", "7"}});
        RecorderLink own(NamedPortTransport(recorder.PortPath()));
        ASSERT_TRUE(own.Open());
        // Without the capability query the variant reads 0, even though the simulator holds 7.
        EXPECT_EQ(own.HardwareVariant(), c.capabilities ? 7 : 0);
        // A gated read gives an empty optional and a gated write sends nothing, so neither shows
        // up in the log.
        EXPECT_EQ(own.ReadAutoDetect().has_value(), c.autoDetect);
        own.WriteAutoDetect(true);
        EXPECT_EQ(own.ReadWatermarks().has_value(), c.watermarks);
        own.WriteWatermarks(false);
        // The expected log grows from the identification alone; for 1.3.0 it becomes "01", "22",
        // "23", "24 01".
        std::vector<std::string> expected = {"01"};
        if (c.capabilities)
            expected.push_back("22");
        if (c.autoDetect)
            expected.insert(expected.end(), {"23", "24 01"});
        if (c.watermarks)
            expected.insert(expected.end(), {"25", "26 00"});
        EXPECT_EQ(recorder.Requests(), expected);
    }
}

TEST_F(LinkExchange, DevicesThatDoNotIdentifyAreDroppedQuietly) {
    // Under each of these faults Open must fail after sending only the identification request.
    for (const char* fault : {"wrong-identity", "partial", "silent"}) {
        SCOPED_TRACE(fault);
        SimulatedRecorder recorder(Settings{{"fault", fault}});
        RecorderLink own(NamedPortTransport(recorder.PortPath()));
        const auto start = Clock::now();
        EXPECT_FALSE(own.Open());
        // The identification waits 100 ms, not the command time-out of a second.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(900));
        EXPECT_FALSE(own.IsOpen());
        EXPECT_EQ(recorder.Requests(), std::vector<std::string>{"01"});
    }
}

TEST_F(LinkExchange, AMissingPortIsNoRecorder) {
    RecorderLink own(NamedPortTransport(L"/nonexistent/rovik-port"));
    EXPECT_FALSE(own.Open());
    EXPECT_FALSE(own.IsOpen());
}

// A tool that finds no recorder tells its user why: each fault of the
// simulator, a missing port and (natively) a file that is no serial port.
TEST_F(LinkExchange, OpenKeepsTheReasonNoRecorderWasFound) {
    // "slow 400" takes longer than the 100 ms identification wait, so it counts as no answer like
    // silence does.
    const struct {
        const char* fault;
        LinkFailure reason;
    } cases[] = {
        {"silent", LinkFailure::NoAnswer},
        {"partial", LinkFailure::NoAnswer},
        {"slow 400", LinkFailure::NoAnswer},
        {"wrong-identity", LinkFailure::NotRecorder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        SimulatedRecorder recorder(Settings{{"fault", c.fault}});
        RecorderLink own(NamedPortTransport(recorder.PortPath()));
        EXPECT_FALSE(own.Open());
        EXPECT_EQ(own.LastOpenFailure().reason, c.reason);
#ifndef _WIN32
        EXPECT_EQ(own.LastOpenFailure().port, recorder.PortPath());
#endif
    }
#ifndef _WIN32
    RecorderLink missing(NamedPortTransport(L"/nonexistent/rovik-port"));
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(missing.LastOpenFailure().reason, LinkFailure::NoSuchPort);
    // Not a tty: the system's own reason, read at the failure, not the error
    // code some earlier call left behind.
    const std::string file = ::testing::TempDir() + "rovik-not-a-port";
    // An existing empty file that is not a terminal, so Open fails on the serial setup with ENOTTY
    // and not on a missing path.
    std::fclose(std::fopen(file.c_str(), "w"));
    RecorderLink notPort(NamedPortTransport(std::wstring(file.begin(), file.end())));
    // ENOENT is planted first; a link that reported a stale error code would show it here instead
    // of ENOTTY.
    SetLastSystemError(ENOENT);
    EXPECT_FALSE(notPort.Open());
    EXPECT_EQ(notPort.LastOpenFailure().reason, LinkFailure::Other);
    EXPECT_EQ(notPort.LastOpenFailure().code, SystemErrorCode{ENOTTY});
    std::remove(file.c_str());
#endif
    // Opened after all: the last failure is no longer the story.
    Connect();
    EXPECT_TRUE(link->IsOpen());
}

#ifndef _WIN32
// Part way through a command: a time-out and a recorder that went away are told apart.
TEST_F(LinkExchange, ACommandFailureSaysWhetherTheRecorderWentSilentOrAway) {
    Connect();
    // A delay of 1300 is longer than the one-second command wait, so ReadClock times out and
    // reports NoAnswer.
    sim->Set("fault", "slow 1300");
    try {
        link->ReadClock();
        ADD_FAILURE() << "a late reply must throw";
    } catch (const LinkException& e) {
        EXPECT_EQ(e.Reason(), LinkFailure::NoAnswer);
    }
    // A fresh recorder, so that the late reply cannot reach the next command.
    Connect();
    // The recorder answers one more exchange, the ping below, and is then gone, so the next
    // command reports Gone and not NoAnswer.
    sim->Set("fault", "vanish 1");
    EXPECT_TRUE(link->Ping());
    try {
        link->ReadPowerState();
        ADD_FAILURE() << "a command to a vanished recorder must throw";
    } catch (const LinkException& e) {
        EXPECT_EQ(e.Reason(), LinkFailure::Gone);
    }
}
#endif

// One call per command, then the whole request log is compared byte for byte, so any change in an
// opcode, the field order or the endianness fails here.
TEST_F(LinkExchange, EveryCommandSendsItsExactBytes) {
    Connect();
    FirmwareBlock block;
    // XOR with 0x5A keeps byte values apart from their offsets, so a shifted or zeroed payload
    // would not match blockHex.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i ^ 0x5A);
    std::string blockHex = Hex({block.begin(), block.end()});

    EXPECT_TRUE(link->Ping());
    EXPECT_TRUE(link->CheckPin(PinValue::None()));
    link->CommitSettings();
    // The old PIN "12" is wrong, so the change fails, yet both values still travel little-endian:
    // 0x12FFFFFF as "ff ff ff 12" and 0x87654321 as "21 43 65 87".
    EXPECT_FALSE(link->ChangePin(PinValue::FromText(L"12"), PinValue::FromText(L"87654321")));
    link->ReadPowerState();
    link->ReadClock();
    // 0x01020304 goes out little-endian as "04 03 02 01".
    link->WriteClock(0x01020304);
    // -18 travels as the signed byte ee and 41 as 29, with mode byte 00 for manual; the automatic
    // write that follows carries mode 03.
    link->WriteGain({-18, 41, true});
    link->WriteGain({5, 6, false});
    link->ReadGain();
    link->ReadLevels();
    // 1023 goes out as "ff 03", 600 as "58 02", and enabled as 01.
    link->WriteAcousticStart({1023, 600, true});
    link->ReadAcousticStart();
    link->ReadAcousticLevel();
    // Mono goes out as the channel count 01 after the two source bytes.
    link->WriteSources({SourceInternalMic | SourceLineIn2, SourceExternalMic2, true});
    link->ReadSources();
    link->WriteSampleRate(7);
    link->ReadSampleRate();
    link->WriteEncoding(3);
    link->ReadEncoding();
    // The 32-bit value goes out little-endian ("56 34 12 00"), followed by the flag.
    link->WriteRing({0x00123456, true});
    link->ReadRing();
    link->ReadTimer(2);
    // Slot 04, then the 13-byte record: flags 05 (bits 0 and 2), 0xAABBCCDD little-endian, 3600 as
    // "10 0e 00 00" and 86400 as "80 51 01 00".
    link->WriteTimer(4, {0xAABBCCDD, 3600, 86400, true, false, true});
    // 0xBEEF goes out as "ef be"; in decimal it is the 48879 checked in the state below.
    link->WriteSerialNumber(0xBEEF);
    link->FormatNand();
    link->ReadDebugInfo();
    // Block number 0x0102 is sent low byte first ("02 01"), then the block's bytes.
    link->WriteFirmwareBlock(0x0102, block);
    // The read reply carries the block number, which the link returns.
    EXPECT_EQ(link->ReadFirmwareBlock(0x0102, block), 0x0102);
    link->ReadAutoDetect();
    link->WriteAutoDetect(true);
    link->ReadWatermarks();
    link->WriteWatermarks(false);

    const std::vector<std::string> expected = {
        "00",
        "02 ff ff ff ff",
        "03",
        "04 ff ff ff 12 21 43 65 87",
        "05",
        "06",
        "07 04 03 02 01",
        "09 ee 29 00",
        "09 05 06 03",
        "08",
        "0a",
        "0c ff 03 58 02 01",
        "0b",
        "0d",
        "0f 11 04 01",
        "0e",
        "11 07",
        "10",
        "13 03",
        "12",
        "15 56 34 12 00 01",
        "14",
        "16 02",
        "17 04 05 dd cc bb aa 10 0e 00 00 80 51 01 00",
        "18 ef be",
        "1a",
        "1b",
        "1f 02 01 " + blockHex,
        "20 02 01",
        "23",
        "24 01",
        "25",
        "26 00",
    };
    EXPECT_EQ(sim->Requests(), expected);
    EXPECT_EQ(link->SerialNumber(), 0xBEEF);
    auto state = sim->State();
    EXPECT_EQ(state["serial"], "48879");
    EXPECT_EQ(state["formats"], "1");
    EXPECT_EQ(state["commits"], "1");
    // 0x0102 is block 258, so the simulator returns the bytes that were written there.
    EXPECT_EQ(sim->Control("block 258"), blockHex + "\n");
}

TEST_F(LinkExchange, SettingsRoundTripThroughTheRecorder) {
    Connect({{"version", "1.4.0"}});
    const GainSettings gain{-18, 12, true};
    link->WriteGain(gain);
    EXPECT_EQ(link->ReadGain(), gain);
    link->WriteGain({0, 0, false});
    EXPECT_FALSE(link->ReadGain().manual);
    // Raw bytes set in the simulator: each 0xee reads as -18, and mode 1 reads as automatic.
    sim->Set("gain", "0xee,0xee,1");
    EXPECT_EQ(link->ReadGain(), (GainSettings{-18, -18, false}));

    const SourceSettings sources{SourceExternalMic1, SourceLineIn1 | SourceLineIn2, true};
    link->WriteSources(sources);
    EXPECT_EQ(link->ReadSources(), sources);
    // A channel count of 7 is not mono.
    sim->Set("sources", "1,2,7");
    EXPECT_FALSE(link->ReadSources().mono) << "only the channel count 1 is mono";

    const AcousticStart start{777, 45, true};
    link->WriteAcousticStart(start);
    EXPECT_EQ(link->ReadAcousticStart(), start);
    // A flag byte of 9 still reads as enabled.
    sim->Set("acoustic", "10,20,9");
    EXPECT_TRUE(link->ReadAcousticStart().enabled);

    const RingSettings ring{12173, true};
    link->WriteRing(ring);
    EXPECT_EQ(link->ReadRing(), ring);

    link->WriteSampleRate(5);
    link->WriteEncoding(1);
    EXPECT_EQ(link->ReadSampleRate(), 5u);
    EXPECT_EQ(link->ReadEncoding(), 1u);

    link->WriteAutoDetect(true);
    link->WriteWatermarks(false);
    EXPECT_EQ(link->ReadAutoDetect(), std::optional<bool>(true));
    EXPECT_EQ(link->ReadWatermarks(), std::optional<bool>(false));

    sim->Set("battery", "77");
    sim->Set("charging", "1");
    const PowerState power = link->ReadPowerState();
    EXPECT_EQ(power.chargeLevel, 77);
    EXPECT_TRUE(power.charging);
    // 77 of 255 is 30.2 percent, truncated to 30.
    EXPECT_EQ(BatteryPercent(power.chargeLevel), 30u);
}

// With the left gain g and the right gain g-6, the left level must read 50+g and the right 44+g; g
// = 12 gives 62 and 56.
TEST_F(LinkExchange, InputLevelsArriveInDecibelsAndFollowTheGain) {
    Connect();
    link->WriteSources({SourceInternalMic, SourceInternalMic, false});
    for (const int gain : {-18, 0, 12, 41}) {
        link->WriteGain({gain, gain - 6, true});
        const InputLevels levels = link->ReadLevels();
        EXPECT_EQ(levels.left, 50 + gain);
        EXPECT_EQ(levels.right, 44 + gain);
    }
    // In mono the right channel is silent.
    link->WriteSources({SourceInternalMic, SourceInternalMic, true});
    EXPECT_EQ(link->ReadLevels().right, 0) << "a silent channel reads 0 dB";
    link->WriteGain({20, 20, true});
    // The threshold follows the gain: a gain of 20 reads 0 dB and a gain of 0 reads -20 dB.
    EXPECT_EQ(ThresholdDb(link->ReadAcousticLevel()), 0);
    link->WriteGain({0, 0, true});
    EXPECT_EQ(ThresholdDb(link->ReadAcousticLevel()), -20);
}

TEST_F(LinkExchange, PinIsCheckedAndChanged) {
    Connect({{"pin", "1234"}});
    EXPECT_FALSE(link->CheckPin(PinValue::None()));
    // "01234" is 0x01234FFF on the wire, not the 0x1234FFFF of "1234", so it is rejected.
    EXPECT_FALSE(link->CheckPin(PinValue::FromText(L"01234")));
    EXPECT_TRUE(link->CheckPin(PinValue::FromText(L"1234")));
    EXPECT_FALSE(link->ChangePin(PinValue::FromText(L"4321"), PinValue::FromText(L"55")));
    EXPECT_TRUE(link->ChangePin(PinValue::FromText(L"1234"), PinValue::FromText(L"55")));
    // "55" fills the top two nibbles; the simulator reports the wire value 0x55FFFFFF in decimal.
    EXPECT_EQ(sim->State()["pin-wire"], std::to_string(0x55FFFFFFu));
    // An empty PIN text clears the PIN, after which None passes the check.
    EXPECT_TRUE(link->ChangePin(PinValue::FromText(L"55"), PinValue::FromText(L"")));
    EXPECT_TRUE(link->CheckPin(PinValue::None()));
}

TEST_F(LinkExchange, ClockOffsetFollowsEveryReadingAndSetting) {
    // 3900000000 still fits in an unsigned 32-bit value.
    Connect({{"clock", "3900000000"}});
    const RecorderTime read = link->ReadClock();
    EXPECT_NEAR(read, 3900000000.0, 2);
    // The offset must match the PC's recorder time minus the time read, within a second.
    const auto drift =
        static_cast<std::int32_t>(link->ClockOffset() - (CurrentRecorderTime() - read));
    EXPECT_LE(std::abs(drift), 1);
    EXPECT_NEAR(link->EstimatedRecorderTime(), read, 2);

    // Recorder clocks far behind the PC wrap around 2^32 in the offset.
    link->WriteClock(100);
    // The estimate follows the write without another read.
    EXPECT_NEAR(link->EstimatedRecorderTime(), 100, 2);
    EXPECT_NEAR(std::stod(sim->State()["clock"]), 100, 2);
    EXPECT_NEAR(link->ReadClock(), 100, 2);
}

TEST_F(LinkExchange, TimersTravelAsThirteenBytes) {
    Connect();
    // Flags 0xFF set bits beyond the three defined ones as well.
    sim->Set("timer", "2:0xFF,1000000,3600,7200");
    const TimerRecord read = link->ReadTimer(2);
    EXPECT_EQ(read, (TimerRecord{1000000, 3600, 7200, true, true, true}))
        << "undefined flag bits are ignored";
    // 59*60 = 3540 = 0x0dd4 and 4000000000 = 0xEE6B2800, so the stored record reads "03 00 28 6b
    // ee d4 0d ..."; flags 03 hold the first two booleans.
    const TimerRecord written{4000000000u, 59 * 60, 0, true, true, false};
    link->WriteTimer(0, written);
    EXPECT_EQ(link->ReadTimer(0), written);
    EXPECT_EQ(sim->State()["timer0"], "03 00 28 6b ee d4 0d 00 00 00 00 00 00");
}

TEST_F(LinkExchange, DebugTextIsJoinedFromItsChunks) {
    Connect();
    sim->Set("debug", "abc");
    // With chunks of 3, "abc" arrives in one chunk; the 1000 characters below take four 255-byte
    // chunks, the last holding 235.
    sim->Set("debug-chunk", "3");
    EXPECT_EQ(link->ReadDebugInfo(), L"abc");
    std::string big;
    for (int i = 0; i < 1000; ++i)
        big += static_cast<char>('a' + i % 26);
    sim->Set("debug", big);
    sim->Set("debug-chunk", "255");
    EXPECT_EQ(link->ReadDebugInfo(), std::wstring(big.begin(), big.end()));
    // Empty debug text gives an empty string and no error.
    sim->Set("debug", "");
    EXPECT_EQ(link->ReadDebugInfo(), L"");
}

TEST_F(LinkExchange, FirmwareBlocksAreWrittenAndReadBack) {
    Connect();
    FirmwareBlock written;
    for (std::size_t i = 0; i < written.size(); ++i)
        written[i] = static_cast<std::uint8_t>(255 - i);
    // Block 2047 must read back with its own number and the same content.
    link->WriteFirmwareBlock(2047, written);
    FirmwareBlock read{};
    EXPECT_EQ(link->ReadFirmwareBlock(2047, read), 2047);
    EXPECT_EQ(read, written);
    // Past the end of the memory the recorder answers another block number.
    EXPECT_NE(link->ReadFirmwareBlock(2048, read), 2048);
}

TEST_F(LinkExchange, TheBlockAfterAPageStartWaitsASecond) {
    Connect();
    FirmwareBlock block{};
    // Blocks 0 and 256 start pages, so the writes right after them (1 and 257) must be held back a
    // second and the others not.
    const std::uint16_t blocks[] = {0, 1, 2, 256, 257, 258};
    for (const auto n : blocks)
        link->WriteFirmwareBlock(n, block);
    // The log then holds the six writes plus this ping; only the gaps between writes are checked.
    ASSERT_TRUE(link->Ping());
    const auto log = sim->Log();
    ASSERT_EQ(log.size(), 7u);
    // Gap in milliseconds between entry i and the entry before it.
    const auto gap = [&](std::size_t i) { return (log[i].micros - log[i - 1].micros) / 1000; };
    for (const std::size_t paused : {1u, 4u}) {
        EXPECT_GE(gap(paused), 950) << "block " << blocks[paused];
    }
    // Block 256 starts a page itself but follows block 2 without a wait.
    for (const std::size_t direct : {2u, 3u, 5u})
        EXPECT_LT(gap(direct), 900) << "block " << blocks[direct];
    // Block 258 did not start a page; the flag carries into the next transfer only after
    // a page start.
    link->WriteFirmwareBlock(512, block);
    const auto before = Clock::now();
    link->WriteFirmwareBlock(513, block);
    EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(950));
}

TEST_F(LinkExchange, AVanishedRecorderFailsCommandsAndPings) {
    Connect();
    sim->Set("fault", "vanish 1");
    EXPECT_TRUE(link->Ping());
    // The recorder has vanished, so the second ping fails.
    EXPECT_FALSE(link->Ping());
    try {
        link->ReadPowerState();
        ADD_FAILURE() << "a command to a vanished recorder must throw";
    } catch (const RovikException& e) {
        // rfind at position 0 matches only at the start, so this checks that the message begins
        // with the device error text and allows anything after it.
        EXPECT_EQ(e.Message().rfind(L"Ошибка при обращении к устройству", 0), 0u);
    }
    EXPECT_TRUE(link->IsOpen()) << "deciding that the recorder is gone is the caller's job";
    link->Close();
    // Reopening fails while the recorder stays vanished; the "plug" control brings it back.
    EXPECT_FALSE(link->Open());
    sim->Control("plug");
    EXPECT_TRUE(link->Open());
}

TEST_F(LinkExchange, ASlowOrShortReplyThrowsTheDeviceError) {
    Connect();
    sim->Set("fault", "slow 1300");
    const auto start = Clock::now();
    // With the system error zeroed, any code in the message could only come from the time-out
    // itself.
    SetLastSystemError(0);
    try {
        link->ReadClock();
        ADD_FAILURE() << "a late reply must throw";
    } catch (const RovikException& e) {
        EXPECT_EQ(e.Message(), L"Ошибка при обращении к устройству") << "a time-out has no code";
    }
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(900)) << "commands wait a second for replies";
    EXPECT_FALSE(link->Ping()) << "a ping waits 100 ms only";

    sim->Set("fault", "partial");
    EXPECT_THROW(link->ReadTimer(1), RovikException);
    EXPECT_THROW(link->ReadDebugInfo(), RovikException);
    sim->Set("fault", "none");
    EXPECT_TRUE(link->Ping());
    // With no battery setting the simulator reports 200.
    EXPECT_EQ(link->ReadPowerState().chargeLevel, 200);
}

// Two threads issue 150 commands each against different data; a reply crossed between them shows
// up as a wrong value or an exception.
TEST_F(LinkExchange, CommandsFromTwoThreadsNeverInterleave) {
    Connect();
    sim->Set("timer", "3:1,11,22,33");
    sim->Set("battery", "99");
    constexpr int Rounds = 150;
    // Atomic because both threads increment it.
    std::atomic<int> wrong{0};
    std::thread other([&] {
        for (int i = 0; i < Rounds; ++i)
            try {
                // The period is the last value of "3:1,11,22,33".
                if (link->ReadTimer(3).period != 33)
                    ++wrong;
            } catch (const Exception&) {
                ++wrong;
            }
    });
    for (int i = 0; i < Rounds; ++i)
        try {
            if (link->ReadPowerState().chargeLevel != 99)
                ++wrong;
        } catch (const Exception&) {
            ++wrong;
        }
    other.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(LinkExchange, CloseWaitsForTheRunningCommand) {
    Connect();
    FirmwareBlock block{};
    link->WriteFirmwareBlock(0, block);
    // Block 1 waits a second under the lock; Close must not cut it off.
    std::thread writer([&] { link->WriteFirmwareBlock(1, block); });
    // 200 ms lets the writer take the lock and begin its second-long wait before Close is called.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    link->Close();
    writer.join();
    EXPECT_FALSE(link->IsOpen());
    SimulatedRecorder& recorder = *sim;
    const auto log = recorder.Log();
    // Only blocks 0 and 1 are logged; block 1 reached the simulator whole, with no fault note.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].note, "");
    EXPECT_EQ(log[1].hex.substr(0, 8), "1f 01 00");
    // Once Close has run, commands throw.
    EXPECT_THROW(link->ReadPowerState(), RovikException);
}

} // namespace
