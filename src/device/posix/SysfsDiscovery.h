#pragma once

// Finding the recorder's ttyACM device through sysfs.

#include "device/Transport.h"

#include <memory>
#include <string>
#include <vector>

namespace rovik {

constexpr const char* DefaultSysfsRoot = "/sys";
// The name the packaged udev rule gives the recorder's interface 00.
constexpr const char* StableRecorderName = "rovik-15";

// The /dev paths of the tty devices of interface 00 of every USB device
// 7E21:0C3A under root/bus/usb/devices, in the order of the interface names.
std::vector<std::string> FindRecorderTtys(const std::string& sysfsRoot,
                                          const std::string& devRoot = "/dev");

// The ports to try, in order: devRoot/rovik-15 when it exists (the udev rule's
// name, readable by the dialout group), then the sysfs ttys that are not the
// same device under another name.
std::vector<std::string> RecorderPortCandidates(const std::string& sysfsRoot,
                                                const std::string& devRoot = "/dev");

// Discovery in the given sysfs and /dev trees (SystemTransport uses the real ones).
std::unique_ptr<LinkTransport> SysfsTransport(std::string sysfsRoot, std::string devRoot);

} // namespace rovik
