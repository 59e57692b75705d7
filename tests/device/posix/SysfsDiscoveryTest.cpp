// Finding the recorder's ttyACM device in a sysfs tree.

#include "device/SimulatedRecorder.h"

#include "base/Unicode.h"
#include "device/RecorderLink.h"
#include "device/posix/SysfsDiscovery.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace rovik;
using namespace rovik::test;

namespace {

namespace fs = std::filesystem;

// Builds a sysfs-like tree under a temporary folder. Each USB device under sys/bus/usb/devices
// gets idVendor and idProduct, plus an interface folder holding bInterfaceNumber and a tty
// subfolder. Dev() is not created here, so tests that need it make it.
class FakeSysfs {
public:
    FakeSysfs() : root_(ToUtf8(dir_.Path())) { fs::create_directories(Devices()); }

    // A USB device with an interface that has a tty.
    void Add(const std::string& device, const std::string& vendor, const std::string& product,
             const std::string& interfaceNumber, const std::string& tty) {
        const fs::path dev = Devices() / device;
        fs::create_directories(dev);
        Write(dev / "idVendor", vendor);
        Write(dev / "idProduct", product);
        // The interface folder takes the number without its first character, so device 1-2 with 00
        // gets 1-2:1.0.
        const fs::path interface = Devices() / (device + ":1." + interfaceNumber.substr(1));
        fs::create_directories(interface / "tty" / tty);
        Write(interface / "bInterfaceNumber", interfaceNumber);
    }

    std::string Root() const { return root_ + "/sys"; }
    std::string Dev() const { return root_ + "/dev"; }

private:
    fs::path Devices() const { return fs::path(root_) / "sys/bus/usb/devices"; }
    // Each value is followed by a newline, as sysfs files are.
    static void Write(const fs::path& file, const std::string& text) {
        std::ofstream(file) << text << "\n";
    }
    TempDir dir_;
    std::string root_;
};

// Only devices with vendor 7e21 and product 0c3a, in either letter case, and interface 00 are
// listed, as paths under Dev(), with ttyACM1 before ttyACM3. A missing sysfs root gives an empty
// list.
TEST(SysfsDiscovery, OnlyInterfaceZeroOfTheRecordersUsbIdsIsTaken) {
    FakeSysfs sysfs;
    sysfs.Add("1-2", "7e21", "0c3a", "00", "ttyACM3");
    sysfs.Add("1-1", "7E21", "0C3A", "00", "ttyACM1"); // upper case ids too
    sysfs.Add("1-3", "7e21", "0c3a", "01", "ttyACM4"); // another interface
    sysfs.Add("1-4", "1234", "0c3a", "00", "ttyACM5"); // another vendor
    sysfs.Add("2-1", "7e21", "0c3b", "00", "ttyACM6"); // another product
    EXPECT_EQ(FindRecorderTtys(sysfs.Root(), sysfs.Dev()),
              (std::vector<std::string>{sysfs.Dev() + "/ttyACM1", sysfs.Dev() + "/ttyACM3"}));
    EXPECT_TRUE(FindRecorderTtys("/nonexistent-sysfs").empty());
}

// ttyACM0 has nothing in dev, ttyACM1 leads to a simulator with the wrong identity, and ttyACM2
// leads to one with serial 777. The link settles on the last: the stranger got only the 01
// request, while the recorder got 01 and then 22.
TEST(SysfsDiscovery, TheFirstDeviceThatIdentifiesIsUsed) {
    FakeSysfs sysfs;
    SimulatedRecorder stranger(std::map<std::string, std::string>{{"fault", "wrong-identity"}});
    SimulatedRecorder recorder(std::map<std::string, std::string>{{"serial", "777"}});
    sysfs.Add("1-1", "7e21", "0c3a", "00", "ttyACM0"); // nothing behind it
    sysfs.Add("1-2", "7e21", "0c3a", "00", "ttyACM1");
    sysfs.Add("1-3", "7e21", "0c3a", "00", "ttyACM2");
    fs::create_directories(sysfs.Dev());
    // The dev entries are symlinks to the simulators' ports.
    fs::create_symlink(ToUtf8(stranger.PortPath()), sysfs.Dev() + "/ttyACM1");
    fs::create_symlink(ToUtf8(recorder.PortPath()), sysfs.Dev() + "/ttyACM2");

    RecorderLink link(SysfsTransport(sysfs.Root(), sysfs.Dev()));
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(link.SerialNumber(), 777);
    EXPECT_EQ(stranger.Requests(), std::vector<std::string>{"01"});
    EXPECT_EQ(recorder.Requests(), (std::vector<std::string>{"01", "22"}));
}

// The name rovik-15 comes first when it points at an existing file, and the sysfs tty it points at
// is then left out. A target that sysfs does not list removes nothing, and a dangling name is left
// out entirely.
TEST(SysfsDiscovery, TheUdevNameComesFirstAndItsTtyIsNotTriedTwice) {
    struct Case {
        const char* what;
        const char* stableTarget; // what dev/rovik-15 points to; nullptr: absent
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no udev rule", nullptr, {"ttyACM1", "ttyACM3"}},
        {"rule names ttyACM3", "ttyACM3", {"rovik-15", "ttyACM1"}},
        {"rule names a tty sysfs does not list", "ttyUSB0", {"rovik-15", "ttyACM1", "ttyACM3"}},
        {"dangling name", "ttyGone", {"ttyACM1", "ttyACM3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSysfs sysfs;
        sysfs.Add("1-1", "7e21", "0c3a", "00", "ttyACM1");
        sysfs.Add("1-2", "7e21", "0c3a", "00", "ttyACM3");
        fs::create_directories(sysfs.Dev());
        for (const char* tty : {"ttyACM1", "ttyACM3", "ttyUSB0"})
            std::ofstream(sysfs.Dev() + "/" + tty);
        if (c.stableTarget != nullptr)
            fs::create_symlink(c.stableTarget, sysfs.Dev() + "/rovik-15");
        std::vector<std::string> expected;
        for (const auto& name : c.expected)
            expected.push_back(sysfs.Dev() + "/" + name);
        EXPECT_EQ(RecorderPortCandidates(sysfs.Root(), sysfs.Dev()), expected);
    }
}

// Once the recorder behind rovik-15 identifies, the sysfs tty is never tried and gets no request
// at all.
TEST(SysfsDiscovery, ARecorderBehindTheUdevNameIsOpenedBeforeAnyOtherTty) {
    FakeSysfs sysfs;
    SimulatedRecorder stranger(std::map<std::string, std::string>{{"serial", "111"}});
    SimulatedRecorder recorder(std::map<std::string, std::string>{{"serial", "777"}});
    sysfs.Add("1-1", "7e21", "0c3a", "00", "ttyACM0");
    fs::create_directories(sysfs.Dev());
    fs::create_symlink(ToUtf8(stranger.PortPath()), sysfs.Dev() + "/ttyACM0");
    fs::create_symlink(ToUtf8(recorder.PortPath()), sysfs.Dev() + "/rovik-15");

    RecorderLink link(SysfsTransport(sysfs.Root(), sysfs.Dev()));
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(link.SerialNumber(), 777);
    EXPECT_TRUE(stranger.Requests().empty());
}

// A port held by one open link cannot be opened by a second link until the first closes it.
TEST(SysfsDiscovery, APortInUseIsPassedOver) {
    SimulatedRecorder recorder;
    RecorderLink first(NamedPortTransport(recorder.PortPath()));
    RecorderLink second(NamedPortTransport(recorder.PortPath()));
    ASSERT_TRUE(first.Open());
    EXPECT_FALSE(second.Open());
    first.Close();
    EXPECT_TRUE(second.Open());
}

} // namespace
