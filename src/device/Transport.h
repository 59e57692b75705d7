#pragma once

// The small platform interface under RecorderLink: finding the recorder's port and
// moving bytes over it. The Win32 build finds ports through the device installer
// and opens them as COM files; the POSIX build finds ttyACM devices through sysfs
// and opens them with raw termios.

#include "base/Errors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rovik {

// Why the recorder could not be reached, or why it stopped answering: a detail
// beside the system's error code, for a tool that tells its user what to do.
// In the order of how much each tells: of several ports tried, the highest counts.
enum class LinkFailure {
    None,
    NoPort,       // discovery found no candidate port
    NoSuchPort,   // the port named does not exist
    Other,        // a system failure; its code tells
    Gone,         // the device went away (unplugged) during an exchange
    NoAnswer,     // nothing came back within the time-out
    NotRecorder,  // something answered, but not as a Ровик-15
    Busy,         // another program holds the port
    AccessDenied, // the user may not open the port
};

// A failed or short transfer on the recorder's port, with its reason. Its text
// is that of every device failure; the reason is for whoever wants to say more.
class LinkException : public RovikException {
public:
    // The system's error code of this moment.
    explicit LinkException(LinkFailure reason) : reason_(reason) {}
    LinkException(SystemErrorCode code, LinkFailure reason)
        : RovikException(code), reason_(reason) {}
    LinkFailure Reason() const { return reason_; }

private:
    LinkFailure reason_;
};

// What a port that would not open means, from the system's error code read at
// the failure.
LinkFailure PortOpenFailure(SystemErrorCode code);

// An open serial port, closed by its destructor.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Total time-outs for every following read and write: a call waits at most
    // this long in all, with no interval or per-byte part.
    virtual void SetTimeouts(std::uint32_t milliseconds) = 0;
    // Writes up to count bytes within the time-out; the number written.
    // Throws RovikException when the system call fails.
    virtual std::size_t Write(const std::uint8_t* bytes, std::size_t count) = 0;
    // Reads up to count bytes within the time-out; the number read (fewer on a
    // time-out). Throws RovikException when the system call fails.
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t count) = 0;

protected:
    SerialPort() = default;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
};

class LinkTransport {
public:
    virtual ~LinkTransport() = default;

    // Paths of the candidate ports, in the system's order; empty when none or
    // when the system cannot be asked.
    virtual std::vector<std::wstring> FindPorts() = 0;
    // Opens a port for exclusive reading and writing; null when it cannot be opened,
    // with the system's error code of the failure as the last error.
    // Every transport of the program opens the platform's port (OpenSystemPort).
    virtual std::unique_ptr<SerialPort> OpenPort(const std::wstring& path);
};

// The platform's own discovery of the recorder's interface 0.
std::unique_ptr<LinkTransport> SystemTransport();
// One named port instead of discovery (rovik's --port, tests).
std::unique_ptr<LinkTransport> NamedPortTransport(std::wstring path);
// The path the platform opens for a port name the user gave ("COM9" on Windows).
std::wstring SystemPortPath(std::wstring name);
// Opens a port of the platform by path; null when it cannot be opened, the
// failure's code left as the last system error.
std::unique_ptr<SerialPort> OpenSystemPort(const std::wstring& path);

} // namespace rovik
