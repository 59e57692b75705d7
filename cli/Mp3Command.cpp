// rovik mp3 FILE... [-o OUT] [--bitrate KBPS] [--force]: converts recordings to
// constant-bit-rate MP3 with the conversion's own encoder settings.

#include "Cli.h"
#include "Language.h"

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Paths.h"
#include "base/Unicode.h"
#include "mp3/Mp3Bitrates.h"
#include "mp3/Mp3Conversion.h"
#include "mp3/Mp3OutputPath.h"
#include "recordings/FileEntry.h"
#include "recordings/PlatformFiles.h"
#include "recordings/WaveFileInfo.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace rovik::cli {

namespace {

// Joins the bit rates of positions 0 up to MaxBitratePosition for this sample rate, separated by
// ", ", so that the usage error can list every choice the sample rate allows.
std::string BitrateChoices(std::uint32_t sampleRate) {
    std::string text;
    for (int position = 0; position <= MaxBitratePosition(sampleRate); ++position) {
        text += (position ? ", " : "") + std::to_string(BitrateAtPosition(sampleRate, position));
    }
    return text;
}

// Without --bitrate, the rate at DefaultBitratePosition for the source's sample rate is used.
// Otherwise the text must be one to three ASCII digits, so std::stoul never sees an empty string,
// a sign or a number too large for it. For example, "0064" is refused by its length before any
// conversion, while "64" passes and is then checked against this sample rate's table.
std::uint32_t ChosenBitrate(const std::optional<std::string>& option, std::uint32_t sampleRate) {
    if (!option) {
        return BitrateAtPosition(sampleRate, DefaultBitratePosition);
    }
    const std::string& text = *option;
    std::uint32_t bitrate = 0;
    bool number = !text.empty() && text.size() <= 3;
    for (char c : text) {
        number = number && c >= '0' && c <= '9';
    }
    if (number) {
        bitrate = static_cast<std::uint32_t>(std::stoul(text));
    }
    // A non-number and a rate missing from this sample rate's table get the same UsageError.
    // Because the rate is checked per source, one FILE may accept a --bitrate that another FILE
    // refuses.
    if (!number || PositionOfBitrate(sampleRate, bitrate) < 0) {
        throw UsageError(HelpText("--bitrate at %1 Hz is one of %2 (kbit/s)",
                                  {std::to_string(sampleRate), BitrateChoices(sampleRate)}));
    }
    return bitrate;
}

// The output: OUT as given (a name without a folder is in the current folder),
// or the source's name with ".mp3" next to the source.
std::wstring ChooseOutput(const std::optional<std::string>& option, const std::wstring& source) {
    // Without -o, the proposed .mp3 name is placed beside the source, and the built path is used
    // without checking its problem field.
    if (!option) {
        return BuildOutputPath(ProposedMp3Name(source), true, source, L"").path;
    }
    // A given OUT is built against "." and the source. Any reported problem becomes a UsageError.
    const std::wstring text = PathFromNative(*option);
    const OutputPath output = BuildOutputPath(text, false, source, L".");
    if (output.problem != OutputPathProblem::None) {
        throw UsageError(ToUtf8(NoOutputNameText));
    }
    // The name is tested after RemoveBlanks. If it has no folder part, only the built path's file
    // name is returned, so the output stays relative to the current folder.
    return FolderPart(RemoveBlanks(text)).empty() ? FileNamePart(output.path) : output.path;
}

// Extensions that name another format: MP3 data under such a name would be
// taken for that format by every program that opens it.
constexpr const wchar_t* OtherFormatExtensions[] = {
    L".wav",  L".rng", L".dsg", L".key", L".flac", L".ogg",  L".oga",
    L".opus", L".aac", L".m4a", L".wma", L".aif",  L".aiff", L".txt",
};

// The extension is taken from the last dot of the file-name part only, so dots in folder names are
// ignored, and it is lowercased before comparison. For example, "Talk.WAV" gives ".wav", which is
// in the list. "a.b.mp3" gives ".mp3", and a name with no dot is never matched.
bool HasOtherFormatExtension(const std::wstring& path) {
    const std::wstring name = FileNamePart(path);
    const auto dot = name.rfind(L'.');
    if (dot == std::wstring::npos)
        return false;
    std::wstring extension = name.substr(dot);
    for (wchar_t& c : extension)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    for (const wchar_t* other : OtherFormatExtensions)
        if (extension == other)
            return true;
    return false;
}

// A ring recording's audio wraps around inside the file: encoded as it lies,
// the MP3 would play the newest part before the oldest.
bool IsRingRecording(const WaveFileInfo& source) {
    // The recording info is read into a fresh FileEntry straight from the file, and only its
    // Unrollable flag decides the answer.
    BinaryFile file(source.path, FileAccess::ReadExisting);
    FileEntry entry;
    ReadRecordingInfo(entry, file);
    return entry.Has(FileEntry::Unrollable);
}

// The option values are filled by CLI11 through Define before RunMp3 runs. ConvertOne reads
// bitrateOption and force directly from here.
std::vector<std::string> names;
std::optional<std::string> output;
std::optional<std::string> bitrateOption;
bool force = false;

// A private folder for the MP3 of "-o -": the encoding run writes a whole file
// (under a temporary name, put in place at the end), which is then copied to
// stdout, so that a failed or interrupted run sends nothing down the pipe.
class PrivateFolder {
public:
    // TMPDIR is used when it is set and non-empty, else /tmp. mkdtemp creates the folder and
    // replaces the XXXXXX in the pattern's own buffer, so path_ holds the name actually created. A
    // failure throws with the unreplaced pattern.
    PrivateFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/rovik-mp3.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw FileException(FileOperation::Other, PathFromNative(pattern));
        path_ = pattern;
    }
    // Every entry except "." and ".." is unlinked, then the folder is removed. Because this runs
    // when ConvertOne's optional goes out of scope, the temporary MP3 is also removed after an
    // exception or an early return.
    ~PrivateFolder() {
        if (DIR* dir = ::opendir(path_.c_str())) {
            while (const dirent* entry = ::readdir(dir))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    ::unlink((path_ + "/" + entry->d_name).c_str());
            ::closedir(dir);
        }
        ::rmdir(path_.c_str());
    }
    // Copying is deleted so that only one object ever empties and removes the folder.
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    std::wstring File(const wchar_t* name) const { return PathFromNative(path_) + L"/" + name; }

private:
    std::string path_;
};

// The file is copied in 65536-byte (1 << 16) chunks until Read returns 0. A short fwrite or a
// failed fflush is reported as a write error on "-".
void CopyToStdout(const std::wstring& path) {
    BinaryFile file(path, FileAccess::ReadExisting);
    std::vector<char> buffer(1 << 16);
    for (std::uint32_t count;
         (count = file.Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()))) > 0;)
        if (std::fwrite(buffer.data(), 1, count, stdout) != count)
            throw FileException(FileOperation::Write, L"-");
    if (std::fflush(stdout) != 0)
        throw FileException(FileOperation::Write, L"-");
}

// One recording to MP3: the status of the contract.
int ConvertOne(const std::string& name, const std::optional<std::string>& out) {
    // The source header is read first because its sample rate decides which bit rates are valid. A
    // bad --bitrate is therefore reported only after the source has been opened.
    const WaveFileInfo source = WaveFileInfo::Read(PathFromNative(name));
    const std::uint32_t sampleRate = source.format.samplesPerSec;
    const std::uint32_t bitrate = ChosenBitrate(bitrateOption, sampleRate);
    // Output goes to stdout only when -o is exactly "-". In that case the encoder writes into the
    // private folder instead.
    const bool toStdout = out && *out == "-";
    std::optional<PrivateFolder> privateFolder;
    if (toStdout)
        privateFolder.emplace();
    const std::wstring outputPath =
        toStdout ? privateFolder->File(L"stdout.mp3") : ChooseOutput(out, source.path);
    // Over the source it is refused as such, whatever the name says.
    if (HasOtherFormatExtension(outputPath) && !IsSameFile(source.path, outputPath)) {
        throw UsageError("OUT is an MP3 file: its name ends in .mp3 (or has no extension), "
                         "not in the extension of another format");
    }
    // The ring check comes before the existence check, so --force does not let a ring recording
    // through.
    if (IsRingRecording(source)) {
        PrintError(source.path +
                   Tr(L"\nЭто кольцевая запись: её звук в файле не по порядку времени."));
        PrintError(
            Tr(L"Сначала разверните её (rovik unroll КОЛЬЦО ВЫХОД.wav), затем перекодируйте."));
        return ExitFailure;
    }
    // The stdout path lies in a folder that was just created, so it is left out of the existence
    // check.
    if (!force && !toStdout && FileExists(outputPath)) {
        PrintError(outputPath + Tr(L"\nФайл уже существует."));
        PrintError(Tr(L"rovik mp3 --force перезаписывает его."));
        return ExitFailure;
    }
    // When the encoder's rate differs from the one requested, only a warning is printed.
    // Mp3Conversion still receives the requested rate.
    const std::uint32_t written = EncodedBitrate(sampleRate, bitrate);
    if (written != bitrate) {
        PrintError(FormatText(Tr(L"При %u Гц кодер пишет %u кбит/сек вместо %u.").c_str(),
                              sampleRate, written, bitrate));
    }
    PrintDetail(FormatText(Tr(L"%ls: %u Гц, %u кбит/сек -> %ls").c_str(), source.path.c_str(),
                           sampleRate, written, toStdout ? L"-" : outputPath.c_str()));

    Mp3Conversion conversion(source, bitrate, outputPath);
    bool whole = false;
    try {
        Progress progress;
        ProgressBar bar(L"MP3");
        // The flag whole records whether Run finished. Failures that throw are handled in the
        // catch below, which reports the message and the path that was not written.
        RunWithProgress(progress, bar, [&] { whole = conversion.Run(progress); });
    } catch (const Exception& e) {
        PrintError(e.Message());
        PrintError(Tr(L"Файл не записан: ") + (toStdout ? std::wstring(L"-") : outputPath));
        return ExitFailure;
    }
    if (!whole) {
        PrintError(Tr(L"Прервано. Файл не записан: ") +
                   (toStdout ? std::wstring(L"-") : outputPath));
        return ExitInterrupted;
    }
    if (toStdout) {
        // Exceptions thrown while copying leave ConvertOne uncaught. The private folder is still
        // removed as the stack unwinds.
        CopyToStdout(outputPath);
        return ExitSuccess;
    }
    PrintNotice(Tr(L"Файл ") + source.path + Tr(L"\nперекодирован в ") + outputPath);
    return ExitSuccess;
}

// A single FILE is converted with its -o. Several FILEs go through ForEachFile, each with no -o,
// so each output gets its own .mp3 name beside its source. The interrupt handler is installed
// before the first conversion.
int RunMp3() {
    RefuseStdin(names);
    if (output && names.size() > 1)
        throw UsageError("-o goes with exactly one FILE (each of several FILEs gets its own "
                         "name with .mp3 next to it)");
    InstallInterruptHandler();
    if (names.size() == 1)
        return ConvertOne(names[0], output);
    return ForEachFile(names,
                       [](const std::string& name) { return ConvertOne(name, std::nullopt); });
}

void Define(CLI::App& app) {
    app.add_option("FILE", names, "the recordings to convert")->required();
    AddValueOption(app, "-o,--output", output, "OUT",
                   "the MP3 file of a single FILE; - writes it to stdout\n"
                   "(default: FILE's name with .mp3 next to it)");
    AddValueOption(app, "--bitrate", bitrateOption, "KBPS",
                   "the bit rate in kbit/s (default 48; the choices depend on\n"
                   "the sample rate)");
    app.add_flag("--force", force, "replace an existing OUT");
}

// The command's name, summary, Define, RunMp3, examples and exit statuses are handed to
// RegisterCommand when this static object is constructed.
const RegisterCommand reg{{"mp3",
                           "convert recordings to MP3 (default: FILE's name with .mp3 next to "
                           "it, 48 kbit/s; --force replaces an existing OUT; -o - writes to "
                           "stdout)",
                           Define, RunMp3,
                           "rovik mp3 rec.wav -o talk.mp3 --bitrate 64\n"
                           "rovik mp3 *.wav\n"
                           "rovik mp3 rec.wav -o - | mpg123 -",
                           "0    every recording was converted\n"
                           "2    a wrong command line (an unknown bit rate, OUT named as\n"
                           "     another format)\n"
                           "3    a file could not be read or written, a ring recording, or\n"
                           "     OUT exists already (without --force); the other files are\n"
                           "     still converted\n"
                           "130  interrupted by Ctrl+C (no output is left behind)"}};

} // namespace

} // namespace rovik::cli
