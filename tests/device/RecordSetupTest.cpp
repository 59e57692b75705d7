// The recording settings window's dealings with the recorder, against the
// simulator: what opening reads, what a tick writes and in which order, what OK
// refuses and writes, and what Cancel puts back.

#include "device/RecordSetup.h"
#include "device/SimulatedRecorder.h"

#include "device/RecorderLink.h"

#include <gtest/gtest.h>

using namespace rovik;
using namespace rovik::test;

namespace {

using Settings = std::map<std::string, std::string>;
using Requests = std::vector<std::string>;

// Each test gets a fresh fixture, so the simulator is shared only by the openings within one test.
// SetUp skips the whole test where no simulator can be reached.
class RecordSetup : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SimulatedRecorder::Available())
            GTEST_SKIP() << "no recorder simulator in this run";
    }

    // A session opened on a simulator with these settings, the log cleared after opening.
    RecordSetupSession& Open(const Settings& settings = {}) {
        // One simulator per test, reset to its starting state for each opening.
        session.reset();
        // The session is dropped before the link it was built on, and both before the simulator is
        // reset.
        link.reset();
        // A later opening in the same test reuses the running simulator: reset brings back its
        // starting state, and only the keys given are then set on top of it.
        if (sim) {
            sim->Control("reset");
            for (const auto& [key, value] : settings)
                sim->Set(key, value);
        } else {
            // The first opening starts the simulator, and its constructor applies the settings
            // itself.
            sim = std::make_unique<SimulatedRecorder>(settings);
        }
        link = std::make_unique<RecorderLink>(NamedPortTransport(sim->PortPath()));
        EXPECT_TRUE(link->Open());
        // Requests made while the link opens are cleared, so opened holds only what Read sent.
        sim->Control("clear-log");
        session = std::make_unique<RecordSetupSession>(*link);
        session->Read();
        opened = sim->Requests();
        // Cleared again so each test sees only the requests its own calls make.
        sim->Control("clear-log");
        return *session;
    }

    std::unique_ptr<SimulatedRecorder> sim;
    std::unique_ptr<RecorderLink> link;
    std::unique_ptr<RecordSetupSession> session;
    Requests opened;
};

// Auto detect and watermarks are set to 1 for every version, yet they are read only from firmware
// that has them: 1.2.5 gets six reads, 1.3.0 adds 23, and 1.4.2 adds 25. On older versions both
// read as false. The gain byte 0xee, taken as signed, reads back as -18, and a third gain field of
// 0 reads as manual gain.
TEST_F(RecordSetup, OpeningReadsTheEightSettingsInOrderAsTheFirmwareHasThem) {
    const struct {
        const char* version;
        Requests reads;
        bool autoDetect, watermarks;
    } cases[] = {
        {"1.2.5", {"08", "0e", "0b", "14", "10", "12"}, false, false},
        {"1.3.0", {"08", "0e", "0b", "14", "10", "12", "23"}, true, false},
        {"1.4.2", {"08", "0e", "0b", "14", "10", "12", "23", "25"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Open({{"version", c.version},
              {"gain", "0xee,5,0"},
              {"sources", "3,0x18,1"},
              {"acoustic", "700,45,1"},
              {"ring", "7200,1"},
              {"rate", "5"},
              {"encoding", "1"},
              {"autodetect", "1"},
              {"watermarks", "1"}});
        EXPECT_EQ(opened, c.reads);
        const RecordingSettings& s = session->Current();
        EXPECT_EQ(s.gain, (GainSettings{-18, 5, true}));
        EXPECT_EQ(s.sources, (SourceSettings{3, 0x18, true}));
        EXPECT_EQ(s.acousticStart, (AcousticStart{700, 45, true}));
        EXPECT_EQ(s.ring, (RingSettings{7200, true}));
        EXPECT_EQ(s.sampleRate, 5u);
        EXPECT_EQ(s.encoding, 1u);
        EXPECT_EQ(session->HasAutoDetect(), c.autoDetect);
        EXPECT_EQ(session->HasWatermarks(), c.watermarks);
        EXPECT_EQ(s.autoDetect, c.autoDetect);
        EXPECT_EQ(s.watermarks, c.watermarks);
        // Right after Read, the opening values equal the current ones and nothing is pending.
        EXPECT_EQ(session->Opening(), s);
        EXPECT_EQ(session->Pending(), 0u);
    }
}

// A tick writes each pending group once, in a fixed order that does not follow the order of the
// changes, and then makes its one 0a read. Selection -1 becomes rate index 7. The left gain of
// -18, not separate, moves the right gain too, so both bytes go out as ee.
TEST_F(RecordSetup, ATickWritesPendingGroupsInOrderOnceThenOnlyReads) {
    RecordSetupSession& s = Open({{"acoustic", "512,30,0"}, {"gain", "0,0,0"}});
    // Changed in the reverse of the writing order.
    s.SetSources(SourceInternalMic | SourceLineIn1, SourceExternalMic2);
    s.MoveLeftGain(-18, false);
    s.SetSampleRate(SampleRateFromSelection(-1));
    s.SetEncoding(2);
    s.Tick();
    EXPECT_EQ(sim->Requests(), (Requests{"13 02", "11 07", "09 ee ee 00", "0f 09 04 02", "0a"}));
    EXPECT_EQ(s.Pending(), 0u);

    sim->Control("clear-log");
    // A tick does not write acoustic start: the second tick only reads, and the change waits for
    // Commit.
    s.SetAcousticStartEnabled(true);
    s.Tick();
    EXPECT_EQ(sim->Requests(), (Requests{"0d", "0a"})) << "nothing left to write";
}

// A gain moved without separate carries the other side with it; with separate, only that side
// moves. The later write therefore carries -6 and 12 as fa and 0c.
TEST_F(RecordSetup, GainsFollowEachOtherUnlessSeparate) {
    RecordSetupSession& s = Open({{"gain", "0,0,0"}});
    s.MoveRightGain(12, false);
    EXPECT_EQ(s.Current().gain, (GainSettings{12, 12, true}));
    s.MoveLeftGain(-6, true);
    EXPECT_EQ(s.Current().gain, (GainSettings{-6, 12, true}));
    s.SetManualGain(false);
    // WritePending sends the pending groups without the read that a tick adds after them.
    s.WritePending();
    EXPECT_EQ(sim->Requests(), (Requests{"09 fa 0c 03"})) << "automatic gain goes out as mode 3";
}

// The acoustic level is given only while acoustic start is enabled. aboveThreshold needs the level
// strictly greater than the threshold: with threshold 0 the reading counts, but with the threshold
// set to the reading itself it does not.
TEST_F(RecordSetup, TickLevelsAndTheAcousticLevelAgainstTheThreshold) {
    RecordSetupSession& s = Open({{"gain", "10,10,0"}, {"sources", "1,1,2"}});
    TickReadings r = s.Tick();
    EXPECT_EQ(r.levels.left, 60);
    EXPECT_FALSE(r.acousticLevel) << "no acoustic level while acoustic start is off";
    s.SetAcousticStartEnabled(true);
    s.SetThreshold(0);
    r = s.Tick();
    ASSERT_TRUE(r.acousticLevel);
    EXPECT_TRUE(r.aboveThreshold);
    s.SetThreshold(*r.acousticLevel);
    EXPECT_FALSE(s.Tick().aboveThreshold) << "a level equal to the threshold does not restart";
}

// Check refuses an off delay outside 10 to 600 before it looks at the ring, and it checks the ring
// only while the ring is enabled. At encoding 1, rate 7, stereo, the longest ring is 1 h 2 min, so
// 1 h 3 min is refused; mono doubles that, so 2 h 4 min passes. Minutes are not carried into
// hours, so 0 h 63 min is 63 minutes and is refused. Rate 9 has no maximum, so any enabled ring is
// refused.
TEST_F(RecordSetup, OkChecksTheOffDelayThenTheRing) {
    const struct {
        const char* what;
        unsigned encoding, rate;
        bool mono, ringOn;
        SetupEntry entry;
        SetupFault fault;
    } cases[] = {
        {"delay 9", 0, 0, false, false, {9, 1, 0}, SetupFault::OffDelay},
        {"delay 601", 0, 0, false, false, {601, 1, 0}, SetupFault::OffDelay},
        {"delay 10", 0, 0, false, false, {10, 1, 0}, SetupFault::None},
        {"delay 600", 0, 0, false, false, {600, 1, 0}, SetupFault::None},
        {"delay checked before the ring", 1, 7, false, true, {5, 9, 0}, SetupFault::OffDelay},
        {"PCM24 96 kHz stereo, 1 h 3 min", 1, 7, false, true, {30, 1, 3}, SetupFault::RingDuration},
        {"PCM24 96 kHz stereo, 1 h 2 min", 1, 7, false, true, {30, 1, 2}, SetupFault::None},
        {"mono doubles the maximum", 1, 7, true, true, {30, 2, 4}, SetupFault::None},
        {"minutes past 59 as typed", 1, 7, false, true, {30, 0, 63}, SetupFault::RingDuration},
        {"enabled ring of zero", 0, 0, false, true, {30, 0, 0}, SetupFault::RingDuration},
        {"disabled ring of zero", 0, 0, false, false, {30, 0, 0}, SetupFault::None},
        {"disabled ring too long", 1, 7, false, false, {30, 100, 0}, SetupFault::None},
        {"unknown rate refuses an enabled ring",
         0,
         9,
         false,
         true,
         {30, 0, 1},
         SetupFault::RingDuration},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The third sources field picks mono (1) or stereo (2), and the ring's second field says
        // whether the ring is enabled.
        RecordSetupSession& s = Open({{"encoding", std::to_string(c.encoding)},
                                      {"rate", std::to_string(c.rate)},
                                      {"sources", c.mono ? "1,1,1" : "1,1,2"},
                                      {"ring", std::string("3600,") + (c.ringOn ? "1" : "0")}});
        EXPECT_EQ(s.Check(c.entry), c.fault);
        if (c.fault == SetupFault::None) {
            // Only an accepted entry is stored, with the ring in seconds: 1 h 2 min becomes (60 +
            // 2) * 60 = 3720.
            EXPECT_EQ(s.Current().acousticStart.offDelay, static_cast<unsigned>(c.entry.offDelay));
            EXPECT_EQ(s.Current().ring.duration,
                      static_cast<unsigned>((c.entry.ringHours * 60 + c.entry.ringMinutes) * 60));
        }
    }
}

// Commit first writes the groups changed since opening that no tick wrote (here the ring, then
// auto detect). It then writes what is still pending (the encoding) and ends with 03. The
// simulator counts exactly one commit.
TEST_F(RecordSetup, OkWritesChangedGroupsThenPendingThenCommits) {
    RecordSetupSession& s = Open({{"version", "1.4.2"},
                                  {"ring", "3600,0"},
                                  {"acoustic", "512,30,0"},
                                  {"autodetect", "0"},
                                  {"watermarks", "1"}});
    s.SetRingEnabled(true);
    s.SetAutoDetect(true);
    s.SetEncoding(3);
    ASSERT_EQ(s.Check({30, 2, 0}), SetupFault::None);
    s.Commit();
    EXPECT_EQ(sim->Requests(), (Requests{"15 20 1c 00 00 01", "24 01", "13 03", "03"}));
    const auto state = sim->State();
    EXPECT_EQ(state.at("commits"), "1");

    // Nothing changed: only the commit.
    RecordSetupSession& unchanged = Open({{"acoustic", "512,30,1"}});
    ASSERT_EQ(unchanged.Check({30, 1, 0}), SetupFault::None);
    unchanged.Commit();
    EXPECT_EQ(sim->Requests(), (Requests{"03"}));

    // An old recorder is sent neither auto detect nor watermarks.
    RecordSetupSession& old = Open({{"version", "1.2.0"}});
    // On 1.2.0 the auto detect and watermark changes are kept out of the writes, while the
    // acoustic start change, with off delay 45, still goes out before the commit.
    old.SetAutoDetect(true);
    old.SetWatermarks(true);
    old.SetAcousticStartEnabled(true);
    ASSERT_EQ(old.Check({45, 1, 0}), SetupFault::None);
    old.Commit();
    EXPECT_EQ(sim->Requests(), (Requests{"0c 00 02 2d 00 01", "03"}));
}

// Revert writes back only the groups a tick can write live whose current value differs from the
// opening one. The encoding written by the tick is put back. The rate set again to its read value
// is left alone. The ring change sends nothing.
TEST_F(RecordSetup, CancelPutsBackOnlyTheLiveGroupsThatChanged) {
    RecordSetupSession& s = Open({{"encoding", "0"}, {"rate", "2"}, {"gain", "3,3,0"}});
    s.SetEncoding(1);
    s.Tick();           // the recorder now holds encoding 1
    s.SetSampleRate(2); // set again to the value read: pending but unchanged
    s.SetRingEnabled(true);
    sim->Control("clear-log");
    s.Revert();
    EXPECT_EQ(sim->Requests(), (Requests{"13 00"}));
    // The simulator's state confirms that the recorder holds encoding 0 again.
    EXPECT_EQ(sim->State().at("encoding"), "0");

    // Changed but never written by a tick: still put back.
    RecordSetupSession& t = Open({{"gain", "3,3,0"}, {"sources", "1,1,2"}});
    t.MoveLeftGain(7, false);
    t.SetMono(true);
    t.Revert();
    // Revert compares with the opening values, not with what was written, so untouched-by-tick
    // changes to gain and mono are also sent back.
    EXPECT_EQ(sim->Requests(), (Requests{"09 03 03 00", "0f 01 01 02"}));
}

// MaxRingText gives the longest ring for the encoding, rate and mono flag, with - for an unknown
// rate such as 8. Selection -1 and the out-of-range 8 both fall back to rate index 7. With manual
// gain, mono, acoustic start off and ring on, the gain and ring controls are enabled while the
// right sources and acoustic start controls are not.
TEST(RecordSetupText, MaxRingTextAndEnabling) {
    RecordingSettings s;
    s.encoding = 2;
    s.sampleRate = 0;
    s.sources.mono = true;
    EXPECT_EQ(MaxRingText(s), L"74 часа 33 минуты");
    s.encoding = 0;
    s.sampleRate = 5;
    s.sources.mono = false;
    EXPECT_EQ(MaxRingText(s), L"3 часа 22 минуты");
    s.encoding = 1;
    s.sampleRate = 7;
    EXPECT_EQ(MaxRingText(s), L"1 час 2 минуты");
    s.sampleRate = 8;
    EXPECT_EQ(MaxRingText(s), L"-");

    const struct {
        int selection;
        unsigned index;
    } selections[] = {{-1, 7}, {0, 0}, {7, 7}, {8, 7}};
    for (const auto& c : selections)
        EXPECT_EQ(SampleRateFromSelection(c.selection), c.index) << c.selection;

    s.gain.manual = true;
    s.sources.mono = true;
    s.acousticStart.enabled = false;
    s.ring.enabled = true;
    const SetupEnabling e = EnablingFor(s);
    EXPECT_TRUE(e.gain);
    EXPECT_FALSE(e.rightSources);
    EXPECT_FALSE(e.acousticStart);
    EXPECT_TRUE(e.ring);
}

} // namespace
