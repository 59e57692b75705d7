// rovik-recsim: stands in for a Ровик-15 recorder on a pseudo-terminal.
//
// It creates a raw pty, links LINK to it and answers the recorder protocol with
// state: identity, PIN, a running clock, the recording settings (with input and
// acoustic levels that follow the gain), five timers, 512 KiB of firmware memory,
// formatting, a chunked debug text and the battery. Every request is logged with
// the time its first byte arrived. An optional second pty (--control) takes text
// commands that change the state, set faults and return the log; see README.md.

#include "base/ByteOrder.h"
#include "base/TextFormat.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Each firmware write (0x1F) carries one block after its 16-bit number, and each read-out (0x20)
// answers one, so RequestLength and both firmware helpers depend on this size. 512 KiB divided by
// 256 gives BlockCount 2048.
constexpr std::size_t BlockSize = 256;
constexpr std::size_t FirmwareMemorySize = 512 * 1024;
constexpr std::size_t BlockCount = FirmwareMemorySize / BlockSize;
// This is the block number a read-out reply carries for a block at or above firmwareBlocks.
constexpr std::uint16_t NoSuchBlock = 0xFFFF;
// An index at or above this count is ignored by a timer write, reads back as zeros, and is
// rejected by the "timer" setting.
constexpr unsigned Timers = 5;
// One flag byte plus three 32-bit values, the layout the "timer" setting builds.
constexpr std::size_t TimerRecordSize = 13;
// Means no PIN is set. PinWire returns it for empty input, "none", or more than eight characters.
constexpr std::uint32_t NoPin = 0xFFFFFFFF;
// The vendor an identity reply carries while the wrong-identity fault is set.
constexpr std::uint16_t WrongVendor = 0x1234;
// A request whose remaining bytes do not come within this time is dropped.
constexpr auto StaleRequest = std::chrono::milliseconds(2000);
// The poll timeout. It bounds how late the vanish deadline and the stale-request check fire when
// no input arrives.
constexpr int PollPeriodMs = 20;
// Under the vanish fault, the link closes this long after the reply to the counted-down request.
constexpr auto VanishDelay = std::chrono::milliseconds(50);
// Link input counts as drained after this long without a byte.
constexpr int DrainQuietMs = 20;
// Input level in dB at gain 0 and under automatic gain.
constexpr double BaseLevelDb = 50.0;
// Both channels read this level whenever gain[2] is nonzero, whatever their own gain bytes hold.
constexpr double AutomaticLevelDb = 70.0;
// The acoustic level is 0 dB on its scale at this input level.
constexpr double AcousticFullDb = 70.0;

// Set only by the signal handler installed in main. Run's loop checks it on each pass, at least
// every PollPeriodMs.
volatile std::sig_atomic_t stopRequested = 0;

// Writes the low byte first and uses only the low 16 bits of v. For example, 0x0C3A gives 3A 0C.
void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Appends four bytes in the order rovik::StoreLe32 produces.
void Put32(Bytes& out, std::uint32_t v) {
    std::uint8_t bytes[4];
    rovik::StoreLe32(bytes, v);
    out.insert(out.end(), bytes, bytes + sizeof bytes);
}

// Two lowercase hex digits per byte, separated by single spaces, with no trailing space. For
// example, {0x01, 0xab} gives "01 ab". part has room for " xx" plus the terminator.
std::string Hex(const Bytes& bytes) {
    std::string out;
    char part[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(part, sizeof part, i ? " %02x" : "%02x", bytes[i]);
        out += part;
    }
    return out;
}

// Base 0 reads "0x1F" as hex, a leading 0 as octal, and anything else as decimal. Any unconsumed
// character, as in "12a", throws. stoul itself throws on no digits or on overflow, and all of
// these reach the control channel as "error ...".
unsigned long Number(const std::string& text) {
    std::size_t used = 0;
    const unsigned long value = std::stoul(text, &used, 0);
    if (used != text.size())
        throw std::invalid_argument("not a number: " + text);
    return value;
}

// "a,b,c" into numbers.
std::vector<unsigned long> Numbers(const std::string& text, std::size_t count) {
    // Each comma-separated part goes through Number, so an empty part such as the middle of "1,,2"
    // throws. The count must match exactly: "1,2" with count 3 fails.
    std::vector<unsigned long> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        out.push_back(Number(part));
    if (out.size() != count)
        throw std::invalid_argument("expected " + std::to_string(count) + " values: " + text);
    return out;
}

// The PIN's wire form, worked out here independently of the program.
std::uint32_t PinWire(const std::string& digits) {
    // Empty input, "none", or more than eight characters yields NoPin without any digit check.
    if (digits.empty() || digits == "none" || digits.size() > 8)
        return NoPin;
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            throw std::invalid_argument("a PIN has digits only: " + digits);
        // Each digit becomes one nibble, the first digit in the highest position.
        value = value << 4 | static_cast<std::uint32_t>(c - '0');
    }
    // Missing digits are padded with 0xF nibbles at the low end. "1234" gives 0x1234FFFF, while
    // "12345678" gives 0x12345678.
    for (std::size_t i = digits.size(); i < 8; ++i)
        value = value << 4 | 0xF;
    return value;
}

// A raw pty with a link to its slave side.
class Pty {
public:
    // Only stores the link path. Nothing is opened until Create.
    explicit Pty(std::string link) : link_(std::move(link)) {}
    ~Pty() { Close(); }

    // Closes any earlier pty first, so a second call (from plug or reset) gives a fresh pty and
    // repoints the link. Any failure ends the process.
    void Create() {
        Close();
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            Fail("cannot create a pty");
        const char* name = ::ptsname(master_);
        // Our own slave descriptor keeps the pty alive while no client has it open.
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0)
            Fail("cannot open the pty's slave side");
        // Raw mode on the slave side passes request and reply bytes through without echo, line
        // editing or character translation.
        termios mode{};
        ::tcgetattr(slave_, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(slave_, TCSANOW, &mode);
        ::unlink(link_.c_str());
        // The old link was removed just before, because symlink fails when the path already
        // exists.
        if (::symlink(name, link_.c_str()) != 0)
            Fail("cannot create the link " + link_);
    }

    // Does nothing on a pty that is already closed. Removing the link makes the path disappear for
    // clients, and master_ alone marks the pty as open.
    void Close() {
        if (master_ < 0)
            return;
        ::unlink(link_.c_str());
        ::close(slave_);
        ::close(master_);
        master_ = slave_ = -1;
    }

    // Drops reply bytes that no client has read.
    void Flush() {
        if (slave_ >= 0)
            ::tcflush(slave_, TCIFLUSH);
    }

    // Loops over short writes and retries after EINTR. Any other error, or a zero-byte write, ends
    // the loop silently, so the caller cannot tell how much was sent.
    void Write(const Bytes& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }

    // Returns -1 while closed. poll ignores negative descriptors, so Run can poll a closed or
    // never-created pty.
    int Fd() const { return master_; }
    bool Open() const { return master_ >= 0; }
    const std::string& Link() const { return link_; }

private:
    // Reports the errno of the failed call and ends the process with status 1.
    [[noreturn]] void Fail(const std::string& what) {
        std::fprintf(stderr, "rovik-recsim: %s: %s\n", what.c_str(), std::strerror(errno));
        std::exit(1);
    }

    std::string link_;
    int master_ = -1;
    int slave_ = -1;
};

// faultValue is read by mode: milliseconds of delay for Slow, handled requests left for Vanish,
// and a block number for CorruptBlock. The other modes do not use it.
enum class Fault { None, Silent, Partial, WrongIdentity, Slow, Vanish, CorruptBlock };

// The whole recorder state. Simulator keeps one copy holding the command-line settings and one
// working copy; "reset" copies the first over the second.
struct State {
    std::uint16_t vendor = 0x7E21;
    std::uint16_t product = 0x0C3A;
    std::array<std::uint16_t, 3> version = {1, 4, 2};
    std::uint16_t serial = 1234;
    std::uint8_t variant = 4;
    std::uint8_t capability2 = 0;
    std::uint32_t pin = NoPin;
    std::uint8_t battery = 200;
    bool charging = false;
    std::int64_t clockOffset = 0; // recorder clock - PC clock
    // Bytes 0 and 1 are per-channel offsets read as signed dB. A nonzero byte 2 switches both
    // channels to AutomaticLevelDb (see InputDb).
    std::array<std::uint8_t, 3> gain = {0, 0, 0};
    std::array<std::uint8_t, 5> acoustic = {0x00, 0x02, 30, 0, 0}; // 512, 30 s, off
    // Bytes 0 and 1 are per-channel masks, where zero mutes a channel. A byte 2 of 1 mutes channel
    // 1 as well.
    std::array<std::uint8_t, 3> sources = {0x01, 0x01, 2};
    std::uint8_t rate = 0;
    std::uint8_t encoding = 0;
    std::array<std::uint8_t, 5> ring = {0x10, 0x0E, 0, 0, 0}; // 3600 s, off
    std::uint8_t autoDetect = 0;
    std::uint8_t watermarks = 1;
    // All five timer records start as zeros.
    std::array<std::array<std::uint8_t, TimerRecordSize>, Timers> timers{};
    // Every byte starts as 0xFF until a block write or "firmware-pattern" changes it.
    Bytes firmware = Bytes(FirmwareMemorySize, 0xFF);
    // Reading out block n answers another block number from here on.
    std::size_t firmwareBlocks = BlockCount;
    std::string debugText = "Rovik-15 debug\nNAND ok\n";
    std::size_t debugChunk = 64;
    bool levelWobble = false;
    // Input levels in dB fixed by the tester (`levels L,R`), or following the gain.
    std::optional<std::array<int, 2>> fixedLevels;
    // The counters below are reported by "state". commands counts every complete request, answered
    // or not.
    unsigned formats = 0;
    unsigned commits = 0;
    unsigned commands = 0;
    Fault fault = Fault::None;
    // See Fault for how this value is read in each mode.
    unsigned faultValue = 0;
};

// Requests are assembled byte by byte in ReadLink, then go through Handle to Answer, which splits
// into Apply (no answer) or Reply. Control lines pass from ReadControl to Control, which can
// change state_, drain the link or recreate it.
class Simulator {
public:
    Simulator(std::string link, std::string control, std::string logFile)
        : link_(std::move(link)), control_(std::move(control)), logFile_(std::move(logFile)) {}

    // main writes the command-line settings here before Run. Run and the "reset" command copy them
    // into the working state.
    State& Initial() { return initial_; }

    int Run() {
        // The working state starts as a copy, so "reset" can restore exactly this starting point.
        state_ = initial_;
        link_.Create();
        // Without --control the control pty is never created, and its Fd of -1 is ignored by poll.
        if (!control_.Link().empty())
            control_.Create();
        if (!logFile_.empty()) {
            log_ = std::fopen(logFile_.c_str(), "a");
            if (log_ == nullptr) {
                std::fprintf(stderr, "rovik-recsim: cannot open %s\n", logFile_.c_str());
                return 1;
            }
        }
        std::printf("rovik-recsim: recorder at %s%s%s\n", link_.Link().c_str(),
                    control_.Open() ? ", control at " : "", control_.Link().c_str());
        std::fflush(stdout);
        while (!stopRequested) {
            pollfd fds[2] = {{link_.Fd(), POLLIN, 0}, {control_.Fd(), POLLIN, 0}};
            const int ready = ::poll(fds, 2, PollPeriodMs);
            // EINTR from a signal falls through, so the loop condition sees stopRequested. Any
            // other poll error ends the loop and closes both ptys.
            if (ready < 0 && errno != EINTR)
                break;
            if (link_.Open() && (fds[0].revents & POLLIN))
                ReadLink();
            if (control_.Open() && (fds[1].revents & POLLIN))
                ReadControl();
            if (vanishAt_ && Clock::now() >= *vanishAt_)
                Vanish();
            // A request still incomplete StaleRequest after its first byte is logged with "
            // incomplete" and dropped, so the next byte starts a new request.
            if (!pending_.empty() && Clock::now() - pendingSince_ > StaleRequest) {
                Log(pending_, " incomplete");
                pending_.clear();
            }
        }
        link_.Close();
        control_.Close();
        if (log_ != nullptr)
            std::fclose(log_);
        return 0;
    }

private:
    // Counts the argument bytes after the opcode, where 0 means the opcode alone is a complete
    // request. For example, 0x04 carries the old and the new PIN at four bytes each, and 0x1F
    // carries a block number and a block, 2 + 256 = 258.
    static std::size_t RequestLength(std::uint8_t opcode) {
        switch (opcode) {
        case 0x02:
        case 0x07:
            return 4;
        case 0x04:
            return 8;
        case 0x09:
        case 0x0F:
            return 3;
        case 0x0C:
        case 0x15:
            return 5;
        case 0x11:
        case 0x13:
        case 0x16:
        case 0x24:
        case 0x26:
            return 1;
        case 0x17:
            return 1 + TimerRecordSize;
        case 0x18:
        case 0x20:
            return 2;
        case 0x1F:
            return 2 + BlockSize;
        default:
            return 0;
        }
    }

    // Opcodes this firmware knows; others get no answer.
    bool Knows(std::uint8_t opcode) const {
        // These opcodes are known whatever the version. The later ones depend on version[1]: with
        // 1.2.x opcodes 0x22 to 0x26 go unanswered, with 1.3.x only 0x25 and 0x26 do, and the
        // default 1.4.2 knows all of them.
        if (opcode <= 0x18 || opcode == 0x1A || opcode == 0x1B || opcode == 0x1F || opcode == 0x20)
            return true;
        if (opcode == 0x22 || opcode == 0x23 || opcode == 0x24)
            return state_.version[1] > 2;
        if (opcode == 0x25 || opcode == 0x26)
            return state_.version[1] > 3;
        return false;
    }

    // Drops any partial request and closes the link, which also removes its path. Only "plug" or
    // "reset" creates it again.
    void Vanish() {
        vanishAt_.reset();
        pending_.clear();
        link_.Close();
    }

    // Reads until the link has been quiet for DrainQuietMs. It stops once a vanish is pending,
    // because ReadLink would close the link instead of reading.
    void DrainLink() {
        while (link_.Open() && !vanishAt_) {
            pollfd fd{link_.Fd(), POLLIN, 0};
            if (::poll(&fd, 1, DrainQuietMs) <= 0 || !(fd.revents & POLLIN))
                return;
            ReadLink();
        }
    }

    void ReadLink() {
        // With a vanish scheduled, any further input closes the link right away rather than being
        // answered.
        if (vanishAt_) {
            Vanish();
            return;
        }
        std::uint8_t buffer[4096];
        const ssize_t n = ::read(link_.Fd(), buffer, sizeof buffer);
        if (n <= 0)
            return;
        const auto now = Clock::now();
        // Working byte by byte splits several requests that arrive in one read at their lengths,
        // and joins a request split across reads.
        for (ssize_t i = 0; i < n && link_.Open(); ++i) {
            // The time of a request's first byte serves both the log timestamp and the stale check
            // in Run.
            if (pending_.empty())
                pendingSince_ = now;
            pending_.push_back(buffer[i]);
            const std::uint8_t opcode = pending_[0];
            // An unknown opcode is dropped after its first byte, and the following byte is treated
            // as a new opcode.
            if (!Knows(opcode)) {
                Log(pending_, " unknown");
                pending_.clear();
                continue;
            }
            if (pending_.size() == 1 + RequestLength(opcode)) {
                Bytes request;
                // The swap leaves pending_ empty before Handle runs, so the next byte starts a new
                // request.
                request.swap(pending_);
                Handle(request);
            }
        }
    }

    void Handle(const Bytes& request) {
        // Every complete request is logged and counted, including those that get no reply.
        Log(request, "");
        ++state_.commands;
        Bytes reply = Answer(request);
        if (!reply.empty()) {
            switch (state_.fault) {
            case Fault::Silent:
                reply.clear();
                break;
            case Fault::Partial:
                // Integer halving: the 12-byte identity becomes 6 bytes, and a 1-byte reply
                // becomes nothing at all.
                reply.resize(reply.size() / 2);
                break;
            case Fault::Slow:
                // The sleep blocks the whole loop, so the control channel waits too.
                std::this_thread::sleep_for(std::chrono::milliseconds(state_.faultValue));
                break;
            default:
                break;
            }
            link_.Write(reply);
        }
        // The recorder goes once its last reply had time to reach the client, or at
        // the next request, whichever comes first.
        if (state_.fault == Fault::Vanish && --state_.faultValue == 0) {
            // faultValue counted down once per handled request, answered or not: "vanish 3"
            // schedules the close after the third. Clearing the fault lets a link created later by
            // "plug" behave normally.
            state_.fault = Fault::None;
            vanishAt_ = Clock::now() + VanishDelay;
        }
    }

    // Adds the stored offset to rovik::CurrentRecorderTime and truncates the result to 32 bits.
    std::uint32_t ClockNow() const {
        return static_cast<std::uint32_t>(rovik::CurrentRecorderTime() + state_.clockOffset);
    }

    double InputDb(int channel) const {
        if (state_.fixedLevels)
            return (*state_.fixedLevels)[static_cast<std::size_t>(channel)];
        const auto mask = state_.sources[static_cast<std::size_t>(channel)];
        // A muted channel reads 0 dB, which RawLevel turns into 0.
        if (mask == 0 || (channel == 1 && state_.sources[2] == 1))
            return 0;
        // With manual gain, the channel's gain byte is read as signed. 0xF6 is -10 and gives 40
        // dB, while 0x05 gives 55 dB.
        double db = state_.gain[2] == 0
                        ? BaseLevelDb + static_cast<std::int8_t>(state_.gain[channel])
                        : AutomaticLevelDb;
        // The wobble adds a sine of ±3 dB, with the two channels 1 radian apart.
        if (state_.levelWobble) {
            const double t = std::chrono::duration<double>(Clock::now() - start_).count();
            db += 3.0 * std::sin(t * 2.0 + channel);
        }
        return db;
    }

    // Amplitude is 10^(dB/20), rounded up and capped at 65535. 50 dB gives 317, 70 dB gives 3163,
    // and anything at or below 0 dB gives 0.
    static std::uint16_t RawLevel(double db) {
        if (db <= 0)
            return 0;
        return static_cast<std::uint16_t>(std::min(65535.0, std::ceil(std::pow(10.0, db / 20))));
    }

    // Apply runs first, and any opcode it takes gets no reply. Everything else goes to Reply,
    // which returns empty for opcodes it does not match.
    Bytes Answer(const Bytes& request) {
        const std::uint8_t opcode = request[0];
        const std::uint8_t* in = request.data() + 1;
        if (Apply(opcode, in))
            return {};
        return Reply(opcode, in);
    }

    // The commands the recorder takes without an answer; false for the others.
    bool Apply(std::uint8_t opcode, const std::uint8_t* in) {
        State& s = state_;
        switch (opcode) {
        case 0x03:
            ++s.commits;
            return true;
        case 0x07:
            // The offset is chosen so that ClockNow afterwards returns the sent time plus the time
            // elapsed since.
            s.clockOffset = std::int64_t{rovik::LoadLe32(in)} - rovik::CurrentRecorderTime();
            return true;
        case 0x09:
            std::copy_n(in, s.gain.size(), s.gain.begin());
            return true;
        case 0x0C:
            std::copy_n(in, s.acoustic.size(), s.acoustic.begin());
            return true;
        case 0x0F:
            std::copy_n(in, s.sources.size(), s.sources.begin());
            return true;
        case 0x11:
            s.rate = in[0];
            return true;
        case 0x13:
            s.encoding = in[0];
            return true;
        case 0x15:
            std::copy_n(in, s.ring.size(), s.ring.begin());
            return true;
        case 0x17:
            // An index of 5 or more is ignored, but the request still gets no answer.
            if (in[0] < Timers)
                std::copy_n(in + 1, TimerRecordSize, s.timers[in[0]].begin());
            return true;
        case 0x18:
            s.serial = rovik::LoadLe16(in);
            return true;
        case 0x1A:
            ++s.formats;
            return true;
        case 0x1F:
            WriteFirmwareBlock(rovik::LoadLe16(in), in + 2);
            return true;
        case 0x24:
            s.autoDetect = in[0];
            return true;
        case 0x26:
            s.watermarks = in[0];
            return true;
        default:
            return false;
        }
    }

    // The answer to a command that has one (PIN commands change the PIN too).
    Bytes Reply(std::uint8_t opcode, const std::uint8_t* in) {
        State& s = state_;
        switch (opcode) {
        case 0x00:
            return {0};
        case 0x01:
            return IdentityReply();
        case 0x02:
            // Replies 0 on a match and 1 otherwise. With no PIN set, only the value 0xFFFFFFFF
            // matches.
            return {static_cast<std::uint8_t>(rovik::LoadLe32(in) == s.pin ? 0 : 1)};
        case 0x04:
            // The first four bytes are the current PIN and the next four the new one. A mismatch
            // leaves the PIN unchanged.
            if (rovik::LoadLe32(in) != s.pin)
                return {1};
            s.pin = rovik::LoadLe32(in + 4);
            return {0};
        case 0x05:
            return {s.battery, static_cast<std::uint8_t>(s.charging ? 1 : 0)};
        case 0x06: {
            Bytes out;
            Put32(out, ClockNow());
            return out;
        }
        case 0x08:
            return Bytes(s.gain.begin(), s.gain.end());
        case 0x0A: {
            Bytes out;
            Put16(out, RawLevel(InputDb(0)));
            Put16(out, RawLevel(InputDb(1)));
            return out;
        }
        case 0x0B:
            return Bytes(s.acoustic.begin(), s.acoustic.end());
        case 0x0D: {
            // 32 steps per dB, with 0 at 31 dB below AcousticFullDb. 50 dB gives (50 − 70 + 31) ·
            // 32 = 352, and 70 dB gives 992. The result is clamped to 0..1023, so a muted channel
            // reads 0.
            const double scale = (InputDb(0) - AcousticFullDb + 31) * 32;
            Bytes out;
            Put16(out, static_cast<std::uint32_t>(std::clamp(scale, 0.0, 1023.0)));
            return out;
        }
        case 0x0E:
            return Bytes(s.sources.begin(), s.sources.end());
        case 0x10:
            return {s.rate};
        case 0x12:
            return {s.encoding};
        case 0x14:
            return Bytes(s.ring.begin(), s.ring.end());
        case 0x16:
            // An index out of range answers a record of zeros.
            if (in[0] < Timers)
                return Bytes(s.timers[in[0]].begin(), s.timers[in[0]].end());
            return Bytes(TimerRecordSize, 0);
        case 0x1B:
            return DebugReply();
        case 0x20:
            return FirmwareBlockReply(rovik::LoadLe16(in));
        case 0x22:
            return {s.variant, s.capability2};
        case 0x23:
            return {s.autoDetect};
        case 0x25:
            return {s.watermarks};
        default:
            return {};
        }
    }

    // Six 16-bit fields (vendor, product, the three version numbers and the serial), 12 bytes in
    // all.
    Bytes IdentityReply() const {
        const State& s = state_;
        Bytes out;
        Put16(out, s.fault == Fault::WrongIdentity ? WrongVendor : s.vendor);
        Put16(out, s.product);
        for (auto v : s.version)
            Put16(out, v);
        Put16(out, s.serial);
        return out;
    }

    // The debug text in chunks, each after its length, and a zero length at the end.
    Bytes DebugReply() const {
        // The default text is 23 bytes, so chunk 64 gives the length byte 23, the text, then 0, 25
        // bytes in all. Chunk 10 gives lengths 10, 10, 3 and then 0. An empty text answers just
        // the single 0.
        const State& s = state_;
        Bytes out;
        // Each length fits in one byte because "debug-chunk" is kept at 255 or below.
        for (std::size_t at = 0; at < s.debugText.size(); at += s.debugChunk) {
            const std::size_t n = std::min(s.debugChunk, s.debugText.size() - at);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), s.debugText.begin() + static_cast<long>(at),
                       s.debugText.begin() + static_cast<long>(at + n));
        }
        out.push_back(0);
        return out;
    }

    // A block number of 2048 or more is ignored. firmwareBlocks does not limit writes, only
    // read-out.
    void WriteFirmwareBlock(std::uint16_t block, const std::uint8_t* data) {
        State& s = state_;
        if (block >= BlockCount)
            return;
        const auto at = s.firmware.begin() + static_cast<long>(block * BlockSize);
        std::copy_n(data, BlockSize, at);
        // A flash cell that did not take the write.
        if (s.fault == Fault::CorruptBlock && block == s.faultValue)
            at[BlockSize / 2] ^= 0x01;
    }

    // The block number and its bytes; a block the read-out does not deliver
    // answers NoSuchBlock and 0xFF bytes.
    Bytes FirmwareBlockReply(std::uint16_t block) const {
        // For example, with firmwareBlocks at 100, block 99 answers its number and stored bytes,
        // while block 100 answers NoSuchBlock and 256 bytes of 0xFF.
        Bytes out(2 + BlockSize, 0xFF);
        if (block >= state_.firmwareBlocks) {
            rovik::StoreLe16(out.data(), NoSuchBlock);
            return out;
        }
        rovik::StoreLe16(out.data(), block);
        std::copy_n(state_.firmware.begin() + static_cast<long>(block * BlockSize), BlockSize,
                    out.begin() + 2);
        return out;
    }

    // The timestamp is pendingSince_, the first byte of the current request, in microseconds since
    // start_. Lines stay in memory until "clear-log" or "reset", and each one appended to the file
    // is flushed at once.
    void Log(const Bytes& request, const char* note) {
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(pendingSince_ - start_).count();
        const std::string line = std::to_string(micros) + " " + Hex(request) + note;
        logLines_.push_back(line);
        if (log_ != nullptr) {
            std::fprintf(log_, "%s\n", line.c_str());
            std::fflush(log_);
        }
    }

    // The control channel: one command a line, answered by lines and "ok" or "error ...".
    void ReadControl() {
        // A line may span several reads, with controlLine_ holding the partial part between them.
        // Several lines in one read are each answered in order.
        char buffer[1024];
        const ssize_t n = ::read(control_.Fd(), buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\r')
                continue;
            if (buffer[i] != '\n') {
                controlLine_ += buffer[i];
                continue;
            }
            std::string answer;
            try {
                // Exceptions from parsing or from a failed save become a single "error ..." line
                // in place of "ok".
                answer = Control(controlLine_) + "ok\n";
            } catch (const std::exception& e) {
                answer = std::string("error ") + e.what() + "\n";
            }
            controlLine_.clear();
            control_.Write(Bytes(answer.begin(), answer.end()));
        }
    }

public:
    // Applies "set"-style state; also used for the command line's --KEY VALUE.
    void Set(State& s, const std::string& key, const std::string& value) {
        // The first helper that knows the key takes it. A key none of them knows throws, which
        // main and Control report.
        if (!SetIdentity(s, key, value) && !SetRecording(s, key, value) &&
            !SetContent(s, key, value))
            throw std::invalid_argument("unknown setting " + key);
    }

private:
    // The recorder's identity, PIN, power and clock; false for another key.
    static bool SetIdentity(State& s, const std::string& key, const std::string& value) {
        // Numbers are narrowed by the casts, so serial 70000 stores 4464. "clock" stores an offset
        // so the clock reads the given value from then on, and "now" sets the offset back to 0.
        if (key == "vendor")
            s.vendor = static_cast<std::uint16_t>(Number(value));
        else if (key == "product")
            s.product = static_cast<std::uint16_t>(Number(value));
        else if (key == "version") {
            std::string dotted = value;
            // "1.4.2" becomes "1,4,2" so Numbers can require exactly three parts.
            std::replace(dotted.begin(), dotted.end(), '.', ',');
            const auto v = Numbers(dotted, 3);
            for (std::size_t i = 0; i < 3; ++i)
                s.version[i] = static_cast<std::uint16_t>(v[i]);
        } else if (key == "serial")
            s.serial = static_cast<std::uint16_t>(Number(value));
        else if (key == "variant")
            s.variant = static_cast<std::uint8_t>(Number(value));
        else if (key == "capability2")
            s.capability2 = static_cast<std::uint8_t>(Number(value));
        else if (key == "pin")
            s.pin = PinWire(value);
        else if (key == "pin-wire")
            s.pin = static_cast<std::uint32_t>(Number(value));
        else if (key == "battery")
            s.battery = static_cast<std::uint8_t>(Number(value));
        else if (key == "charging")
            s.charging = Number(value) != 0;
        else if (key == "clock")
            s.clockOffset = value == "now" ? 0
                                           : static_cast<std::int64_t>(Number(value)) -
                                                 rovik::CurrentRecorderTime();
        else
            return false;
        return true;
    }

    // The recording settings and the timers; false for another key.
    static bool SetRecording(State& s, const std::string& key, const std::string& value) {
        // Each branch parses its value completely before writing, so a value that throws leaves
        // that setting unchanged.
        if (key == "gain")
            SetBytes(s.gain, value);
        else if (key == "acoustic") {
            // Two 16-bit values low byte first, then one byte. "512,30,0" gives 00 02 1e 00 00,
            // the starting value.
            const auto v = Numbers(value, 3);
            s.acoustic = {static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[0] >> 8),
                          static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[1] >> 8),
                          static_cast<std::uint8_t>(v[2])};
        } else if (key == "sources")
            SetBytes(s.sources, value);
        else if (key == "rate")
            s.rate = static_cast<std::uint8_t>(Number(value));
        else if (key == "encoding")
            s.encoding = static_cast<std::uint8_t>(Number(value));
        else if (key == "ring") {
            // A 32-bit value through Put32, then one byte. "3600,0" gives 10 0e 00 00 00, the
            // starting value.
            const auto v = Numbers(value, 2);
            Bytes b;
            Put32(b, static_cast<std::uint32_t>(v[0]));
            b.push_back(static_cast<std::uint8_t>(v[1]));
            std::copy(b.begin(), b.end(), s.ring.begin());
        } else if (key == "autodetect")
            s.autoDetect = static_cast<std::uint8_t>(Number(value));
        else if (key == "watermarks")
            s.watermarks = static_cast<std::uint8_t>(Number(value));
        else if (key == "timer") {
            // N:FLAGS,START,DURATION,PERIOD
            const auto colon = value.find(':');
            // For example, "2:1,100,60,86400" fills slot 2 with flag 1 and three 32-bit values, 13
            // bytes in all.
            const auto index = Number(value.substr(0, colon));
            if (colon == std::string::npos || index >= Timers)
                throw std::invalid_argument("timer N:FLAGS,START,DURATION,PERIOD, N below 5");
            const auto v = Numbers(value.substr(colon + 1), 4);
            Bytes b{static_cast<std::uint8_t>(v[0])};
            for (std::size_t i = 1; i < 4; ++i)
                Put32(b, static_cast<std::uint32_t>(v[i]));
            std::copy(b.begin(), b.end(), s.timers[index].begin());
        } else
            return false;
        return true;
    }

    // Debug text, firmware, levels and faults; false for another key.
    static bool SetContent(State& s, const std::string& key, const std::string& value) {
        // "firmware-pattern" sets byte at to (at mod 256) · 7 + at / 256, taken modulo 256. Byte 1
        // of block 0 is 7, and byte 0 of block 1 is 1.
        if (key == "debug")
            s.debugText = Unescape(value);
        else if (key == "debug-chunk") {
            // Capped at 255 because DebugReply sends each chunk length in one byte.
            s.debugChunk = Number(value);
            if (s.debugChunk == 0 || s.debugChunk > 255)
                throw std::invalid_argument("debug-chunk is 1..255");
        } else if (key == "firmware-pattern") {
            // Every byte differs from its neighbours and from the same byte of the
            // neighbouring blocks, so a block out of place shows.
            for (std::size_t at = 0; at < s.firmware.size(); ++at)
                s.firmware[at] = static_cast<std::uint8_t>(at % BlockSize * 7 + at / BlockSize);
        } else if (key == "firmware-blocks") {
            // Limits only what read-out delivers. 0 makes every read-out answer NoSuchBlock.
            s.firmwareBlocks = Number(value);
            if (s.firmwareBlocks > BlockCount)
                throw std::invalid_argument("firmware-blocks is 0..2048");
        } else if (key == "levels") {
            if (value == "follow") {
                s.fixedLevels.reset();
            } else {
                // Fixed levels in dB are used as given. A value of 0 or below reads as raw level
                // 0.
                const auto v = Numbers(value, 2);
                s.fixedLevels = std::array<int, 2>{static_cast<int>(v[0]), static_cast<int>(v[1])};
            }
        } else if (key == "wobble")
            s.levelWobble = Number(value) != 0;
        else if (key == "fault")
            SetFault(s, value);
        else
            return false;
        return true;
    }

    // Requires exactly N comma-separated numbers and keeps the low byte of each.
    template <std::size_t N>
    static void SetBytes(std::array<std::uint8_t, N>& bytes, const std::string& value) {
        const auto v = Numbers(value, N);
        for (std::size_t i = 0; i < N; ++i)
            bytes[i] = static_cast<std::uint8_t>(v[i]);
    }

    // Only the two characters backslash and n are translated, into a newline. Any other backslash,
    // including a final lone one, is kept.
    static std::string Unescape(const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
                out += '\n';
                ++i;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    // "slow 200" sets a 200 ms delay. A mode given alone leaves n at 0: corrupt-block rejects it
    // through the failed read, slow and vanish reject it through the zero check, and the other
    // modes accept it.
    static void SetFault(State& s, const std::string& value) {
        std::stringstream in(value);
        std::string mode;
        unsigned n = 0;
        in >> mode >> n;
        static const std::map<std::string, Fault> modes = {{"none", Fault::None},
                                                           {"silent", Fault::Silent},
                                                           {"partial", Fault::Partial},
                                                           {"wrong-identity", Fault::WrongIdentity},
                                                           {"slow", Fault::Slow},
                                                           {"vanish", Fault::Vanish},
                                                           {"corrupt-block", Fault::CorruptBlock}};
        const auto it = modes.find(mode);
        if (it == modes.end() || (it->second == Fault::CorruptBlock && in.fail()))
            throw std::invalid_argument(
                "fault none|silent|partial|wrong-identity|slow MS|vanish N|corrupt-block N");
        if ((it->second == Fault::Slow || it->second == Fault::Vanish) && n == 0)
            throw std::invalid_argument("fault " + mode + " needs a number above 0");
        s.fault = it->second;
        s.faultValue = n;
    }

    // Byte fields are cast to unsigned so they print as numbers rather than characters. bools
    // print as 0 or 1, and byte arrays as Hex.
    std::string StateText() const {
        const State& s = state_;
        std::ostringstream out;
        out << "vendor " << s.vendor << "\nproduct " << s.product << "\nversion " << s.version[0]
            << '.' << s.version[1] << '.' << s.version[2] << "\nserial " << s.serial << "\nvariant "
            << unsigned{s.variant} << "\ncapability2 " << unsigned{s.capability2} << "\npin-wire "
            << s.pin << "\nbattery " << unsigned{s.battery} << "\ncharging " << s.charging
            << "\nclock " << ClockNow() << "\ngain " << Hex({s.gain.begin(), s.gain.end()})
            << "\nacoustic " << Hex({s.acoustic.begin(), s.acoustic.end()}) << "\nsources "
            << Hex({s.sources.begin(), s.sources.end()}) << "\nrate " << unsigned{s.rate}
            << "\nencoding " << unsigned{s.encoding} << "\nring "
            << Hex({s.ring.begin(), s.ring.end()}) << "\nautodetect " << unsigned{s.autoDetect}
            << "\nwatermarks " << unsigned{s.watermarks} << "\nfirmware-blocks " << s.firmwareBlocks
            << "\n";
        for (unsigned i = 0; i < Timers; ++i)
            out << "timer" << i << ' ' << Hex({s.timers[i].begin(), s.timers[i].end()}) << '\n';
        out << "formats " << s.formats << "\ncommits " << s.commits << "\ncommands " << s.commands
            << "\nconnected " << link_.Open() << "\n";
        return out.str();
    }

    // The answer text comes before the "ok" that ReadControl appends, so an empty return gives a
    // bare "ok".
    std::string Control(const std::string& line) {
        std::stringstream in(line);
        std::string verb;
        in >> verb;
        std::string rest;
        // rest keeps everything after the verb, inner spaces included, so "set debug a b" sets the
        // text "a b".
        std::getline(in >> std::ws, rest);
        if (verb.empty())
            return "";
        if (verb == "set") {
            const auto space = rest.find(' ');
            if (space == std::string::npos)
                throw std::invalid_argument("set KEY VALUE");
            // Changing the fault also discards replies still waiting in the pty, so a client does
            // not read answers made before the change.
            const bool flush = rest.compare(0, space, "fault") == 0;
            Set(state_, rest.substr(0, space), rest.substr(space + 1));
            if (flush)
                link_.Flush();
            return "";
        }
        // Requests the client wrote before asking may still be on their way
        // through the pty: take them in first.
        if (verb == "state" || verb == "log" || verb == "block" || verb == "save-firmware")
            DrainLink();
        if (verb == "state")
            return StateText();
        if (verb == "log") {
            std::string out;
            for (const auto& entry : logLines_)
                out += entry + "\n";
            return out;
        }
        if (verb == "clear-log") {
            logLines_.clear();
            return "";
        }
        // Shows the stored bytes, including any corrupted bit, whatever firmwareBlocks holds.
        if (verb == "block") {
            const auto n = Number(rest);
            if (n >= BlockCount)
                throw std::invalid_argument("block 0..2047");
            return Hex(Bytes(state_.firmware.begin() + static_cast<long>(n * BlockSize),
                             state_.firmware.begin() + static_cast<long>((n + 1) * BlockSize))) +
                   "\n";
        }
        if (verb == "save-firmware") {
            SaveFirmware(rest);
            return "";
        }
        // Closes at once, without VanishDelay or a pending request count.
        if (verb == "vanish") {
            Vanish();
            return "";
        }
        if (verb == "plug") {
            if (!link_.Open())
                link_.Create();
            return "";
        }
        if (verb == "reset") {
            state_ = initial_;
            vanishAt_.reset();
            logLines_.clear();
            pending_.clear();
            if (!link_.Open())
                link_.Create();
            // Drops replies from the earlier state still waiting for a client.
            link_.Flush();
            return "";
        }
        throw std::invalid_argument("unknown command " + verb);
    }

    // The whole firmware memory into a file.
    void SaveFirmware(const std::string& path) const {
        // Always writes the full 512 KiB, whatever firmwareBlocks holds. Failures are thrown, so
        // Control's caller reports them as "error ...".
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            throw std::invalid_argument("cannot create " + path);
        const bool written = std::fwrite(state_.firmware.data(), 1, state_.firmware.size(), file) ==
                             state_.firmware.size();
        if (std::fclose(file) != 0 || !written)
            throw std::invalid_argument("cannot write " + path);
    }

    // Every request is read from and answered on link_; control_ stays closed when no control path
    // was given.
    Pty link_;
    Pty control_;
    std::string logFile_;
    std::FILE* log_ = nullptr;
    State initial_;
    State state_;
    // Bytes of the request being assembled, opcode first; empty between requests.
    Bytes pending_;
    // Set when a vanish is due; Run, ReadLink and DrainLink all check it.
    std::optional<Clock::time_point> vanishAt_;
    // Time of the first byte of the current request. Log stamps with it, and Run compares against
    // it for staleness.
    Clock::time_point pendingSince_ = Clock::now();
    const Clock::time_point start_ = Clock::now();
    // Grows by one line per logged request until "clear-log" or "reset".
    std::vector<std::string> logLines_;
    // The control line being assembled across reads.
    std::string controlLine_;
};

void Usage() {
    std::fprintf(stderr,
                 "Usage: rovik-recsim [--control PATH] [--log FILE] [--KEY VALUE]... LINK\n"
                 "Creates a pty speaking the recorder protocol and links LINK to it.\n"
                 "Keys: vendor product version serial variant capability2 pin pin-wire battery\n"
                 "      charging clock gain acoustic sources rate encoding ring autodetect\n"
                 "      watermarks timer debug debug-chunk wobble levels fault (see README.md)\n");
}

} // namespace

// Exits 0 for help, 2 for a usage error or a bad setting, and otherwise with Run's result.
int main(int argc, char** argv) {
    std::string link, control, logFile;
    std::vector<std::pair<std::string, std::string>> settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        }
        // Every "--" argument takes the next one as its value. control and log are taken out, and
        // the rest are applied in order, so a repeated key keeps its last value.
        if (arg.rfind("--", 0) == 0) {
            if (i + 1 >= argc) {
                Usage();
                return 2;
            }
            const std::string key = arg.substr(2);
            const std::string value = argv[++i];
            if (key == "control")
                control = value;
            else if (key == "log")
                logFile = value;
            else
                settings.emplace_back(key, value);
        } else if (link.empty()) {
            // Only one positional argument is allowed; a second one is a usage error.
            link = arg;
        } else {
            Usage();
            return 2;
        }
    }
    if (link.empty()) {
        Usage();
        return 2;
    }
    Simulator simulator(link, control, logFile);
    try {
        // Settings are checked before any pty exists, so a bad value ends the program without
        // creating the link.
        for (const auto& [key, value] : settings)
            simulator.Set(simulator.Initial(), key, value);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rovik-recsim: %s\n", e.what());
        return 2;
    }
    struct sigaction action {};
    // A captureless lambda converts to the plain handler function. Run's poll is then interrupted
    // with EINTR, which the loop tolerates, and the next check of stopRequested ends the loop so
    // both links are removed.
    action.sa_handler = [](int) { stopRequested = 1; };
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // Ignoring SIGPIPE makes a write with no reader return an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    return simulator.Run();
}
