// rovik mp3 FILE [-o OUT] [--bitrate KBPS] [--force]: converts a recording to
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

#include <cwctype>
#include <string>

namespace rovik::cli {

namespace {

std::string BitrateChoices(std::uint32_t sampleRate) {
    std::string text;
    for (int position = 0; position <= MaxBitratePosition(sampleRate); ++position) {
        text += (position ? ", " : "") + std::to_string(BitrateAtPosition(sampleRate, position));
    }
    return text;
}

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
    if (!number || PositionOfBitrate(sampleRate, bitrate) < 0) {
        throw UsageError("--bitrate at " + std::to_string(sampleRate) + " Hz is one of " +
                         BitrateChoices(sampleRate) + " (kbit/s)");
    }
    return bitrate;
}

// The output: OUT as given (a name without a folder is in the current folder),
// or the source's name with ".mp3" next to the source.
std::wstring ChooseOutput(const std::optional<std::string>& option, const std::wstring& source) {
    if (!option) {
        return BuildOutputPath(ProposedMp3Name(source), true, source, L"").path;
    }
    const std::wstring text = PathFromNative(*option);
    const OutputPath output = BuildOutputPath(text, false, source, L".");
    if (output.problem != OutputPathProblem::None) {
        throw UsageError(ToUtf8(NoOutputNameText));
    }
    return FolderPart(RemoveBlanks(text)).empty() ? FileNamePart(output.path) : output.path;
}

// Extensions that name another format: MP3 data under such a name would be
// taken for that format by every program that opens it.
constexpr const wchar_t* OtherFormatExtensions[] = {
    L".wav",  L".rng", L".dsg", L".key", L".flac", L".ogg",  L".oga",
    L".opus", L".aac", L".m4a", L".wma", L".aif",  L".aiff", L".txt",
};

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
    BinaryFile file(source.path, FileAccess::ReadExisting);
    FileEntry entry;
    ReadRecordingInfo(entry, file);
    return entry.Has(FileEntry::Unrollable);
}

int RunMp3(Arguments& args) {
    const bool force = args.TakeFlag("--force");
    std::optional<std::string> output = args.TakeOption("-o");
    if (!output) {
        output = args.TakeOption("--output");
    }
    const std::optional<std::string> bitrateOption = args.TakeOption("--bitrate");
    const std::vector<std::string> names = args.Positionals();
    if (names.size() != 1) {
        throw UsageError("one FILE");
    }

    const WaveFileInfo source = WaveFileInfo::Read(PathFromNative(names[0]));
    const std::uint32_t sampleRate = source.format.samplesPerSec;
    const std::uint32_t bitrate = ChosenBitrate(bitrateOption, sampleRate);
    const std::wstring outputPath = ChooseOutput(output, source.path);
    // Over the source it is refused as such, whatever the name says.
    if (HasOtherFormatExtension(outputPath) && !IsSameFile(source.path, outputPath)) {
        throw UsageError("OUT is an MP3 file: its name ends in .mp3 (or has no extension), "
                         "not in the extension of another format");
    }
    if (IsRingRecording(source)) {
        PrintError(source.path +
                   Tr(L"\nЭто кольцевая запись: её звук в файле не по порядку времени."));
        PrintError(
            Tr(L"Сначала разверните её (rovik unroll КОЛЬЦО ВЫХОД.wav), затем перекодируйте."));
        return ExitFailure;
    }
    if (!force && FileExists(outputPath)) {
        PrintError(outputPath + Tr(L"\nФайл уже существует."));
        PrintError(Tr(L"rovik mp3 --force перезаписывает его."));
        return ExitFailure;
    }
    const std::uint32_t written = EncodedBitrate(sampleRate, bitrate);
    if (written != bitrate) {
        PrintError(FormatText(Tr(L"При %u Гц кодер пишет %u кбит/сек вместо %u.").c_str(),
                              sampleRate, written, bitrate));
    }

    InstallInterruptHandler();
    Mp3Conversion conversion(source, bitrate, outputPath);
    bool whole = false;
    try {
        Progress progress;
        ProgressBar bar(L"MP3");
        RunWithProgress(progress, bar, [&] { whole = conversion.Run(progress); });
    } catch (const Exception& e) {
        PrintError(e.Message());
        PrintError(Tr(L"Файл не записан: ") + outputPath);
        return ExitFailure;
    }
    if (!whole) {
        PrintError(Tr(L"Прервано. Файл не записан: ") + outputPath);
        return ExitInterrupted;
    }
    PrintLine(Tr(L"Файл ") + source.path + Tr(L"\nперекодирован в ") + outputPath);
    return ExitSuccess;
}

const RegisterCommand reg{{"mp3", "FILE [-o OUT] [--bitrate KBPS] [--force]",
                           "convert a recording to MP3 (default: FILE's name with .mp3 next to "
                           "it, 48 kbit/s; --force replaces an existing OUT)",
                           RunMp3}};

} // namespace

} // namespace rovik::cli
