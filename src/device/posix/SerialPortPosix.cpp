// The recorder's port on Linux: /dev/rovik-15 from the packaged udev rule, else its
// ttyACM device (interface 00 of USB 7E21:0C3A, found through sysfs) or any tty named on the
// command line, in raw mode with total time-outs kept by poll.

#include "base/Errors.h"
#include "base/Unicode.h"
#include "device/RecorderLink.h"
#include "device/posix/SysfsDiscovery.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace rovik {

namespace {

using Clock = std::chrono::steady_clock;

class PosixSerialPort final : public SerialPort {
public:
    explicit PosixSerialPort(int fd) : fd_(fd) {}
    ~PosixSerialPort() override { ::close(fd_); }

    void SetTimeouts(std::uint32_t milliseconds) override { timeout_ = milliseconds; }

    std::size_t Write(const std::uint8_t* bytes, std::size_t count) override {
        return Transfer(count, POLLOUT,
                        [&](std::size_t done) { return ::write(fd_, bytes + done, count - done); });
    }

    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        return Transfer(count, POLLIN,
                        [&](std::size_t done) { return ::read(fd_, buffer + done, count - done); });
    }

private:
    // Moves bytes until count are done or the total time-out has passed.
    template <typename Step> std::size_t Transfer(std::size_t count, short events, Step step) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_);
        // A time-out leaves the thread's error code as it found it, as a short
        // transfer on a COM port does.
        const int entryError = errno;
        std::size_t done = 0;
        while (done < count) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            pollfd fd{fd_, events, 0};
            const int ready = ::poll(&fd, 1, left > 0 ? static_cast<int>(left) : 0);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                throw LinkException(LinkFailure::Other);
            }
            if (ready == 0) {
                errno = entryError;
                break;
            }
            const ssize_t moved = step(done);
            if (moved < 0) {
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                // A USB tty whose device is unplugged answers EIO or ENXIO.
                const bool gone = errno == EIO || errno == ENXIO || errno == ENODEV;
                throw LinkException(gone ? LinkFailure::Gone : LinkFailure::Other);
            }
            if (moved == 0 && (fd.revents & (POLLHUP | POLLERR)) != 0)
                throw LinkException(EIO, LinkFailure::Gone);
            done += static_cast<std::size_t>(moved);
        }
        return done;
    }

    int fd_;
    std::uint32_t timeout_ = CommandTimeout;
};

class SysfsLinkTransport final : public LinkTransport {
public:
    SysfsLinkTransport(std::string sysfsRoot, std::string devRoot)
        : sysfsRoot_(std::move(sysfsRoot)), devRoot_(std::move(devRoot)) {}
    std::vector<std::wstring> FindPorts() override {
        std::vector<std::wstring> out;
        for (const auto& path : RecorderPortCandidates(sysfsRoot_, devRoot_))
            out.push_back(FromUtf8(path));
        return out;
    }

private:
    std::string sysfsRoot_;
    std::string devRoot_;
};

} // namespace

namespace {

// Closes the half-opened port and returns null with the failure's errno, which
// the close must not replace.
std::unique_ptr<SerialPort> FailedOpen(std::unique_ptr<PosixSerialPort> port) {
    const int error = errno;
    port.reset();
    errno = error;
    return nullptr;
}

} // namespace

LinkFailure PortOpenFailure(SystemErrorCode code) {
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return LinkFailure::NoSuchPort;
    case EACCES:
    case EPERM:
        return LinkFailure::AccessDenied;
    case EBUSY:
    case EWOULDBLOCK:
        return LinkFailure::Busy;
    case ENXIO:
    case ENODEV:
        return LinkFailure::Gone;
    default:
        return LinkFailure::Other;
    }
}

std::unique_ptr<SerialPort> OpenSystemPort(const std::wstring& path) {
    const int fd = ::open(ToUtf8(path).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    auto port = std::make_unique<PosixSerialPort>(fd);
    // Exclusive use among cooperating programs, like a COM port.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return FailedOpen(std::move(port));
    termios mode{};
    if (::tcgetattr(fd, &mode) != 0)
        return FailedOpen(std::move(port));
    ::cfmakeraw(&mode);
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &mode);
    return port;
}

std::unique_ptr<LinkTransport> SysfsTransport(std::string sysfsRoot, std::string devRoot) {
    return std::make_unique<SysfsLinkTransport>(std::move(sysfsRoot), std::move(devRoot));
}

std::unique_ptr<LinkTransport> SystemTransport() {
    return SysfsTransport(DefaultSysfsRoot, "/dev");
}

std::wstring SystemPortPath(std::wstring name) {
    return name;
}

} // namespace rovik
