// rovik-recfixture: writes a recording file as the recorder writes them.
//
//   rovik-recfixture OUT [options]
//     --encoding pcm|alaw|ulaw   (pcm)        --bits N       (16; 8 for A-law and µ-law)
//     --channels N               (1)          --rate HZ      (8000)
//     --seconds S | --frames N   (1 s)        --pattern tone|counter (tone)
//     --start "YYYY-MM-DD HH:MM:SS" --serial N --params N --sources L,R
//                                the "rvk5" chunk (start 2024-03-05 14:07:08, serial 1,
//                                params 0, sources 1,0 unless given)
//     --no-metadata              no "rvk5" chunk
//     --ring-start BYTES         a ring recording whose oldest audio starts there
//     --fmt18                    an 18-byte format chunk
//     --unfinished               RIFF size and "data" size 0
//     --data-size N              a "data" size other than the audio's length
//     --chunk ID=TEXT            an extra chunk before "data" (repeatable)

#include "RecordingFixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace rovik;
using namespace rovik::fixture;

namespace {

void Usage() {
    std::fputs(
        "Usage: rovik-recfixture OUT [--encoding pcm|alaw|ulaw] [--bits N] [--channels N]\n"
        "       [--rate HZ] [--seconds S | --frames N] [--pattern tone|counter]\n"
        "       [--start \"YYYY-MM-DD HH:MM:SS\"] [--serial N] [--params N] [--sources L,R]\n"
        "       [--no-metadata] [--ring-start BYTES] [--fmt18] [--unfinished]\n"
        "       [--data-size N] [--chunk ID=TEXT]...\n",
        stderr);
}

unsigned long Number(const std::string& text, unsigned long max) {
    std::size_t used = 0;
    const unsigned long value = std::stoul(text, &used, 0);
    if (used != text.size() || value > max)
        throw std::invalid_argument("bad number: " + text);
    return value;
}

// What the command line asks for; the recipe is finished once all is read.
struct Arguments {
    RecordingRecipe recipe;
    std::string out;
    std::string encoding = "pcm";
    std::optional<unsigned long> bits, frames;
    double seconds = 1.0;
    bool metadata = true;
    int year = 2024, month = 3, day = 5, hour = 14, minute = 7, second = 8;
    unsigned long serial = 1, params = 0, left = 1, right = 0;
};

using NextValue = std::function<const std::string&()>;

// The options of the audio and its format chunk; false when a is none of them.
bool TakeAudioOption(const std::string& a, const NextValue& value, Arguments& r) {
    if (a == "--encoding")
        r.encoding = value();
    else if (a == "--bits")
        r.bits = Number(value(), 64);
    else if (a == "--channels")
        r.recipe.channels = static_cast<std::uint16_t>(Number(value(), 0xFFFF));
    else if (a == "--rate")
        r.recipe.sampleRate = static_cast<std::uint32_t>(Number(value(), 0xFFFFFFFF));
    else if (a == "--frames")
        r.frames = Number(value(), 0xFFFFFFFF);
    else if (a == "--seconds")
        r.seconds = std::stod(value());
    else if (a == "--pattern") {
        const std::string& p = value();
        if (p != "tone" && p != "counter")
            throw std::invalid_argument("pattern: tone or counter");
        r.recipe.pattern = p == "tone" ? AudioPattern::Tone : AudioPattern::Counter;
    } else if (a == "--fmt18")
        r.recipe.formatChunkSize = 18;
    else
        return false;
    return true;
}

// The options of the "rvk5" chunk; false when a is none of them.
bool TakeMetadataOption(const std::string& a, const NextValue& value, Arguments& r) {
    if (a == "--start") {
        if (std::sscanf(value().c_str(), "%d-%d-%d %d:%d:%d", &r.year, &r.month, &r.day, &r.hour,
                        &r.minute, &r.second) != 6)
            throw std::invalid_argument("start: YYYY-MM-DD HH:MM:SS");
    } else if (a == "--serial")
        r.serial = Number(value(), 0xFFFF);
    else if (a == "--params")
        r.params = Number(value(), 0xFFFF);
    else if (a == "--sources") {
        const std::string& s = value();
        const auto comma = s.find(',');
        r.left = Number(s.substr(0, comma), 0xFF);
        r.right = comma == std::string::npos ? 0 : Number(s.substr(comma + 1), 0xFF);
    } else if (a == "--no-metadata")
        r.metadata = false;
    else if (a == "--ring-start")
        r.recipe.ringStart = static_cast<std::uint32_t>(Number(value(), 0xFFFFFFFF));
    else
        return false;
    return true;
}

// The options that spoil the RIFF layout; false when a is none of them.
bool TakeLayoutOption(const std::string& a, const NextValue& value, Arguments& r) {
    if (a == "--unfinished")
        r.recipe.unfinished = true;
    else if (a == "--data-size")
        r.recipe.dataSize = static_cast<std::uint32_t>(Number(value(), 0xFFFFFFFF));
    else if (a == "--chunk") {
        const std::string& c = value();
        if (c.size() < 5 || c[4] != '=')
            throw std::invalid_argument("chunk: ID=TEXT with a four-character ID");
        char id[5] = {c[0], c[1], c[2], c[3], 0};
        r.recipe.extraChunks.push_back({ChunkId(id), c.substr(5)});
    } else
        return false;
    return true;
}

Arguments ParseArguments(const std::vector<std::string>& args) {
    Arguments r;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const NextValue value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (TakeAudioOption(a, value, r) || TakeMetadataOption(a, value, r) ||
            TakeLayoutOption(a, value, r))
            continue;
        if (!a.empty() && a[0] == '-')
            throw std::invalid_argument("unknown option " + a);
        if (!r.out.empty())
            throw std::invalid_argument("one output file only");
        r.out = a;
    }
    if (r.out.empty())
        throw std::invalid_argument("no output file");
    return r;
}

// The recipe with what depends on several options: the format tag, the sample
// width, the length and the metadata.
RecordingRecipe FinishedRecipe(const Arguments& r) {
    RecordingRecipe recipe = r.recipe;
    if (r.encoding == "pcm")
        recipe.formatTag = FormatTagPcm;
    else if (r.encoding == "alaw")
        recipe.formatTag = FormatTagALaw;
    else if (r.encoding == "ulaw")
        recipe.formatTag = FormatTagMuLaw;
    else
        throw std::invalid_argument("encoding: pcm, alaw or ulaw");
    recipe.bitsPerSample =
        static_cast<std::uint16_t>(r.bits.value_or(recipe.formatTag == FormatTagPcm ? 16 : 8));
    recipe.frames = static_cast<std::uint32_t>(
        r.frames.value_or(static_cast<unsigned long>(r.seconds * recipe.sampleRate)));
    if (r.metadata || recipe.ringStart)
        recipe.metadata =
            MakeMetadata(r.year, r.month, r.day, r.hour, r.minute, r.second,
                         static_cast<std::uint16_t>(r.serial), static_cast<std::uint16_t>(r.params),
                         static_cast<std::uint8_t>(r.left), static_cast<std::uint8_t>(r.right));
    return recipe;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help") {
        Usage();
        return args.empty() ? 2 : 0;
    }
    try {
        const Arguments arguments = ParseArguments(args);
        const std::string bytes = BuildRecording(FinishedRecipe(arguments));
        std::ofstream file(arguments.out, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            std::fprintf(stderr, "rovik-recfixture: cannot write %s\n", arguments.out.c_str());
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rovik-recfixture: %s\n", e.what());
        Usage();
        return 2;
    }
}
