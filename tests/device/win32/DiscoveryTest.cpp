// Finding the recorder through the device installer (the simulator's device key,
// see tests/link/with-recsim.sh), next to devices that must be passed over.

#include "device/SimulatedRecorder.h"

#include "device/RecorderLink.h"

#include <gtest/gtest.h>
#include <windows.h>

using namespace rovik;
using namespace rovik::test;

namespace {

// The fake devices are created under this same hardware key as the simulator's device, so the
// search meets them beside the recorder.
const std::wstring DeviceKey = L"System\\CurrentControlSet\\Enum\\USB\\VID_7E21&PID_0C3A&MI_00\\";

// A device instance listed before the simulator's, removed again by the destructor.
class FakeDevice {
public:
    // Writes a class GUID on the instance key and a port name under its "Device Parameters"
    // subkey, the two values each fake device gets.
    FakeDevice(const std::wstring& instance, const std::wstring& portName)
        : key_(DeviceKey + instance) {
        Write(key_, L"ClassGUID", L"{4d36e978-e325-11ce-bfc1-08002be10318}");
        Write(key_ + L"\\Device Parameters", L"PortName", portName);
    }
    // Deletes the instance key together with its subkey, so a later test does not meet the fake
    // device.
    ~FakeDevice() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, key_.c_str()); }

private:
    // A failing ASSERT_EQ here returns only from this helper. The size passed counts the
    // terminator, e.g. "COM55" takes (5 + 1) * 2 = 12 bytes.
    static void Write(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }
    std::wstring key_;
};

class Discovery : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test here is skipped unless both of the simulator's port settings are present.
        if (!SimulatedRecorder::Available())
            GTEST_SKIP() << "no recorder simulator in this run";
    }
};

TEST_F(Discovery, TheInstallersRecorderPortIsFoundAndIdentified) {
    SimulatedRecorder sim({{"serial", "4242"}, {"version", "1.3.5"}});
    RecorderLink link(SystemTransport());
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(link.SerialNumber(), 4242);
    EXPECT_EQ(link.FirmwareVersionText(), L"1.3.5");
    // Identifying the recorder takes exactly two requests, "01" and then "22".
    EXPECT_EQ(sim.Requests(), (std::vector<std::string>{"01", "22"}));
}

TEST_F(Discovery, DevicesWithoutAUsablePortArePassedOver) {
    SimulatedRecorder sim;
    // 31 characters need 64 bytes with the terminator: too long. COM55 has nothing behind it.
    FakeDevice longName(L"AAA_LONG", L"COM1234567890123456789012345678");
    FakeDevice missing(L"AAB_MISSING", L"COM55");
    RecorderLink link(SystemTransport());
    ASSERT_TRUE(link.Open());
    // Passing over both fake devices leaves the simulator with the same two requests as a plain
    // discovery.
    EXPECT_EQ(sim.Requests(), (std::vector<std::string>{"01", "22"}));
}

TEST_F(Discovery, AnUnpluggedRecorderIsNotFoundAndAReturningOneIs) {
    SimulatedRecorder sim;
    sim.Control("vanish");
    RecorderLink link(SystemTransport());
    // The same link is opened again after "plug"; once the recorder vanishes again, Ping on the
    // open link fails.
    EXPECT_FALSE(link.Open());
    sim.Control("plug");
    EXPECT_TRUE(link.Open());
    sim.Control("vanish");
    EXPECT_FALSE(link.Ping());
}

} // namespace
