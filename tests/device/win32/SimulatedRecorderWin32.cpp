/*
 * Binds the test simulator on Windows to two ports named by environment variables. Available
 * reports whether both are set. Start turns them into system port paths and ignores its settings
 * map, and Stop does nothing.
 */
#include "device/SimulatedRecorder.h"

#include "device/Transport.h"

#include <cstdlib>

namespace rovik::test {

namespace {
// Set by tests/link/with-recsim.sh: the simulator's port and control port ("COM9").
std::wstring Setting(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value == nullptr ? std::wstring() : std::wstring(value);
}
} // namespace

bool SimulatedRecorder::Available() {
    return !Setting(L"ROVIK_RECSIM_PORT").empty() && !Setting(L"ROVIK_RECSIM_CONTROL").empty();
}

void SimulatedRecorder::Start(const std::map<std::string, std::string>&) {
    portPath_ = SystemPortPath(Setting(L"ROVIK_RECSIM_PORT"));
    controlPath_ = SystemPortPath(Setting(L"ROVIK_RECSIM_CONTROL"));
}

void SimulatedRecorder::Stop() {}

} // namespace rovik::test
