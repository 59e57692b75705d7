/*
 * Lists the recorder's tty paths by walking the USB interface directories in sysfs. Each
 * interface's parent device must match the vendor and product ids, and the interface its number;
 * each tty under a match becomes a path under devRoot. RecorderPortCandidates puts the udev name
 * first when it resolves, then drops any sysfs tty that is the same file. Names are sorted, so the
 * order does not depend on directory listing order.
 */
#include "device/posix/SysfsDiscovery.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace rovik {

namespace {

namespace fs = std::filesystem;

// Lowercase, to match what ReadWord returns.
constexpr const char* RecorderVendorText = "7e21";
constexpr const char* RecorderProductText = "0c3a";
constexpr const char* RecorderInterfaceText = "00";

// Only the first whitespace-separated word is read. A missing or unreadable file gives an empty
// string, which matches no constant, so that interface is skipped.
std::string ReadWord(const fs::path& file) {
    std::ifstream in(file);
    std::string word;
    in >> word;
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return word;
}

} // namespace

std::vector<std::string> FindRecorderTtys(const std::string& sysfsRoot,
                                          const std::string& devRoot) {
    std::vector<std::string> found;
    const fs::path devices = fs::path(sysfsRoot) / "bus/usb/devices";
    // The error_code overloads make a missing directory yield no entries instead of throwing.
    std::error_code error;
    std::vector<std::string> interfaces;
    for (const auto& entry : fs::directory_iterator(devices, error)) {
        const std::string name = entry.path().filename().string();
        // Interfaces are named "<device>:<configuration>.<interface>".
        if (name.find(':') != std::string::npos)
            interfaces.push_back(name);
    }
    // Sorting gives a stable order, for example 1-1:1.0 before 1-2:1.0.
    std::sort(interfaces.begin(), interfaces.end());
    for (const auto& name : interfaces) {
        const fs::path interface = devices / name;
        // The device directory is the part before the colon: for 1-1.4:1.0 it is 1-1.4, which
        // holds idVendor and idProduct.
        const fs::path device = devices / name.substr(0, name.find(':'));
        if (ReadWord(device / "idVendor") != RecorderVendorText ||
            ReadWord(device / "idProduct") != RecorderProductText ||
            ReadWord(interface / "bInterfaceNumber") != RecorderInterfaceText)
            continue;
        std::vector<std::string> ttys;
        // A matching interface with no tty directory adds nothing.
        for (const auto& tty : fs::directory_iterator(interface / "tty", error))
            ttys.push_back(tty.path().filename().string());
        std::sort(ttys.begin(), ttys.end());
        for (const auto& tty : ttys)
            found.push_back((fs::path(devRoot) / tty).string());
    }
    return found;
}

std::vector<std::string> RecorderPortCandidates(const std::string& sysfsRoot,
                                                const std::string& devRoot) {
    std::vector<std::string> ports;
    std::error_code error;
    const fs::path stable = fs::path(devRoot) / StableRecorderName;
    // canonical follows the link and fails when it is missing or dangling. The stable name is then
    // not listed, and stableTarget stays empty.
    const fs::path stableTarget = fs::canonical(stable, error);
    if (!error)
        ports.push_back(stable.string());
    for (const auto& tty : FindRecorderTtys(sysfsRoot, devRoot)) {
        // Trying the device a second time under its kernel name would only
        // fail on the lock the first attempt still holds or repeat its answer.
        std::error_code ttyError;
        // Compares file identity, not path text. If the tty cannot be checked, equivalent returns
        // false and the tty is kept.
        if (!stableTarget.empty() && fs::equivalent(stableTarget, tty, ttyError))
            continue;
        ports.push_back(tty);
    }
    return ports;
}

} // namespace rovik
