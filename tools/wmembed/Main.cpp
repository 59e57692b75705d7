// rovik-wmembed: writes a recording with the recorder's watermark, optionally
// spoiled the ways an edit would spoil it.

#include "WatermarkEmbedder.h"

#include "base/Errors.h"
#include "base/Unicode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>

using namespace rovik;
using namespace rovik::wmembed;

namespace {

// The exit status for every command-line error, distinct from the 1 that main returns when writing
// the recording fails.
constexpr int ExitUsage = 2;

// Printed after each usage error on stderr and alone on stdout for --help; the defaults in
// parentheses come from EmbedOptions, ParseArguments and SetDataBytes.
const char* const UsageText =
    "Usage: rovik-wmembed OUT.wav [options]\n"
    "  --bits 8|16|24          sample width (16)\n"
    "  --channels 1|2          (1)\n"
    "  --rate HZ               sample rate (8000)\n"
    "  --seconds N | --bytes N length of the audio before edits (10 s)\n"
    "  --audio silence|tone|noise  (tone)\n"
    "  --plain                 no watermark at all\n"
    "  --first-frame N         number of the first frame (1)\n"
    "  --time T                time stamp of the first frame, seconds since 1900\n"
    "  --number N              the frames' 16-bit number and the serial number\n"
    "  --no-metadata           a plain 44-byte header without the \"rvk5\" chunk\n"
    "  --ring-start POS        a ring recording whose oldest audio begins at file\n"
    "                          position POS (0: ring flag set, never wrapped)\n"
    "Edits (each may be repeated):\n"
    "  --cut POS:LEN           cut LEN data bytes out at data position POS\n"
    "  --splice WINDOW:JUMP    frame numbers jump by JUMP from window WINDOW on\n"
    "  --flip POS[:BIT]        flip bit BIT (7) of the data byte at POS\n"
    "  --foreign WINDOW        that window's frame carries another identifier\n";

// Prints the message and the usage text, then ends the process with ExitUsage, so callers need no
// error path after it.
[[noreturn]] void Usage(const std::string& message) {
    std::fprintf(stderr, "rovik-wmembed: %s\n%s", message.c_str(), UsageText);
    std::exit(ExitUsage);
}

// Base 0 lets strtoull read decimal, 0x hexadecimal or leading-0 octal. A leading '-' is refused
// because strtoull would turn it into a huge unsigned value, and any trailing character, as in
// "10s", leaves end short of the terminator and fails.
std::uint64_t Number(const std::string& text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || text[0] == '-')
        Usage("not a number: " + text);
    return value;
}

// Fails instead of truncating: "4294967295" passes, "4294967296" exits with a usage error.
std::uint32_t Number32(const std::string& text) {
    const std::uint64_t value = Number(text);
    if (value > 0xFFFFFFFFULL)
        Usage("number too large: " + text);
    return static_cast<std::uint32_t>(value);
}

// "A:B" into two numbers; B may be optional.
std::pair<std::uint32_t, std::optional<std::uint32_t>> Pair(const std::string& text) {
    // Only the first colon splits, so "5:6:7" hands "6:7" to Number32, which exits; "12" gives 12
    // with no second value.
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return {Number32(text), std::nullopt};
    return {Number32(text.substr(0, colon)), Number32(text.substr(colon + 1))};
}

// What the command line asks for.
struct Request {
    EmbedOptions options;
    // Both lengths stay optional so SetDataBytes can tell which was given; --bytes wins over
    // --seconds whatever their order.
    std::optional<std::uint64_t> seconds;
    std::optional<std::uint32_t> bytes;
    std::string out;
};

// The value after the current option; exits with the usage when there is none.
using NextValue = std::function<std::string()>;

// Usage does not return, so nothing follows the last test.
Audio AudioNamed(const std::string& name) {
    if (name == "silence")
        return Audio::Silence;
    if (name == "tone")
        return Audio::Tone;
    if (name == "noise")
        return Audio::Noise;
    Usage("unknown audio " + name);
}

// The options of the recording itself; false when arg is none of them.
bool TakeRecordingOption(const std::string& arg, const NextValue& value, Request& request) {
    EmbedOptions& options = request.options;
    if (arg == "--bits") {
        options.bitsPerSample = Number32(value());
    } else if (arg == "--channels") {
        options.channels = Number32(value());
    } else if (arg == "--rate") {
        options.sampleRate = Number32(value());
    } else if (arg == "--seconds") {
        request.seconds = Number(value());
    } else if (arg == "--bytes") {
        request.bytes = Number32(value());
    } else if (arg == "--audio") {
        options.audio = AudioNamed(value());
    } else if (arg == "--plain") {
        options.frames = false;
    } else if (arg == "--first-frame") {
        options.firstFrameNumber = Number32(value());
    } else if (arg == "--time") {
        options.startTime = Number32(value());
    } else if (arg == "--number") {
        // Checked before narrowing, so 65536 is refused instead of becoming 0.
        const std::uint32_t number = Number32(value());
        if (number > 0xFFFF)
            Usage("the number is 16-bit");
        options.number = static_cast<std::uint16_t>(number);
    } else if (arg == "--no-metadata") {
        options.metadata = false;
    } else if (arg == "--ring-start") {
        options.ringStart = Number32(value());
    } else {
        return false;
    }
    return true;
}

// The edits that spoil the recording; false when arg is none of them.
bool TakeEditOption(const std::string& arg, const NextValue& value, EmbedOptions& options) {
    if (arg == "--cut") {
        // The cut's position counts in the unedited data, before any other cut is taken out.
        const auto [position, length] = Pair(value());
        if (!length)
            Usage("--cut needs POS:LEN");
        options.cuts.push_back({position, *length});
    } else if (arg == "--splice") {
        const auto [window, jump] = Pair(value());
        if (!jump)
            Usage("--splice needs WINDOW:JUMP");
        options.splices.push_back({window, *jump});
    } else if (arg == "--flip") {
        const auto [position, bit] = Pair(value());
        // Without ":BIT" the top bit of the byte is flipped; a bit above 7 is refused later by the
        // embedder.
        options.flips.push_back({position, bit.value_or(7)});
    } else if (arg == "--foreign") {
        options.foreignWindows.push_back(Number32(value()));
    } else {
        return false;
    }
    return true;
}

// Reads the command line; exits on --help and on a usage error.
Request ParseArguments(int argc, char** argv) {
    Request request;
    // EmbedOptions defaults to silence; the command line defaults to the tone.
    request.options.audio = Audio::Tone;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Captures i by reference and advances it, so the loop skips the value an option took; an
        // option given as the last argument exits with a usage error.
        const NextValue value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage(arg + " needs a value");
            return argv[++i];
        };
        // Matched before anything else, so --help prints and exits even after other arguments.
        if (arg == "--help" || arg == "-h") {
            std::fputs(UsageText, stdout);
            std::exit(0);
        } else if (TakeRecordingOption(arg, value, request) ||
                   TakeEditOption(arg, value, request.options)) {
            continue;
        } else if (arg.size() > 1 && arg[0] == '-') {
            Usage("unknown option " + arg);
        } else if (request.out.empty()) {
            request.out = arg;
        } else {
            Usage("more than one output file");
        }
    }
    if (request.out.empty())
        Usage("no output file");
    return request;
}

// The audio's length in bytes from --bytes, or from --seconds (10) and the format.
void SetDataBytes(Request& request) {
    // The format is checked here as well as in the embedder because blockAlign below is derived
    // from it.
    EmbedOptions& options = request.options;
    if (options.bitsPerSample != 8 && options.bitsPerSample != 16 && options.bitsPerSample != 24)
        Usage("--bits must be 8, 16 or 24");
    if (options.channels != 1 && options.channels != 2)
        Usage("--channels must be 1 or 2");
    // 16-bit stereo gives 2 × 2 = 4 bytes per frame.
    const std::uint64_t blockAlign = options.bitsPerSample / 8 * options.channels;
    if (request.bytes) {
        options.dataBytes = *request.bytes;
    } else {
        // With the defaults, 10 s × 8000 Hz × 2 bytes gives 160000 data bytes; --seconds 0 gives a
        // recording without audio.
        const std::uint64_t total = request.seconds.value_or(10) * options.sampleRate * blockAlign;
        if (total > 0xFFFFFFFFULL)
            Usage("the recording would exceed 4 GB");
        options.dataBytes = static_cast<std::uint32_t>(total);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Parsing and length errors exit with status 2 before any file is created.
    Request request = ParseArguments(argc, argv);
    SetDataBytes(request);
    try {
        // Errors raised by the embedder, from a bad option combination or the file, are reported
        // with status 1.
        const EmbedResult result =
            WriteWatermarkedRecording(FromUtf8(request.out), request.options);
        // The numbers printed describe the written file, after cuts, not the unedited length.
        std::printf("%s: data at %u, %u bytes, window %u, %u bytes per second\n",
                    request.out.c_str(), result.dataOffset, result.dataSize, result.window,
                    result.bytesPerSecond);
    } catch (const Exception& e) {
        std::fprintf(stderr, "rovik-wmembed: %s\n", ToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
