// rovik unroll RING OUT [--sign] [--force], or RING... --to DIR: ring recordings
// into ordinary WAVE files in time order, with a signature file OUT.dsg when
// asked. An existing OUT or OUT.dsg is replaced only with --force, and only once
// the run is complete.

#include "Cli.h"
#include "Language.h"
#include "RecordingFiles.h"

#include "recordings/PlatformFiles.h"
#include "recordings/RingUnrollJob.h"

#include <CLI/CLI.hpp>

#include <set>

namespace rovik::cli {

namespace {

std::vector<std::string> names;
std::optional<std::string> folder;
bool sign = false;
bool force = false;

// One ring into out: the status of the contract.
int UnrollOne(const std::string& name, const std::wstring& out) {
    const std::wstring ringPath = PathFromNative(name);
    // The file manager offers unrolling only for what its reader marks unrollable.
    const ListedFile ring = ListFile(name);
    if (!ring.entry.Has(FileEntry::Unrollable)) {
        PrintError(
            FormatText(Tr(L"%ls\nФайл не является кольцевой записью.").c_str(), ringPath.c_str()));
        return ExitFailure;
    }
    if (IsSameFile(ringPath, out)) {
        PrintError(out + Tr(L"\nКольцо не может быть развёрнуто на место самого себя."));
        return ExitFailure;
    }

    RingUnrollJob job(ringPath, out, sign);
    std::vector<std::wstring> outputs{job.DestinationPath()};
    if (sign)
        outputs.push_back(job.SignaturePath());
    if (!force) {
        for (const std::wstring& output : outputs) {
            if (PathExists(output)) {
                PrintError(output + Tr(L"\nФайл уже существует."));
                PrintError(Tr(L"rovik unroll --force заменяет его."));
                return ExitFailure;
            }
        }
    }
    PrintDetail(ringPath + L" -> " + job.DestinationPath());

    Progress progress;
    ProgressBar bar(Tr(L"Разворачивание кольца"));
    // Ctrl+C is the window's Cancel: the worker stops after its block and
    // leaves the old files as they were.
    RunWithProgress(progress, bar, [&] { job.Work(progress); });
    bar.Finish();

    switch (job.Result()) {
    case RingUnrollJob::Outcome::Succeeded:
        PrintNotice(Tr(L"Кольцо развёрнуто в файл ") + job.DestinationPath());
        if (sign)
            PrintNotice(Tr(L"Цифровая подпись записана в файл ") + job.SignaturePath());
        return ExitSuccess;
    case RingUnrollJob::Outcome::Cancelled:
        PrintError(Tr(L"Прервано."));
        return ExitInterrupted;
    default:
        PrintError(progress.ErrorText());
        return ExitFailure;
    }
}

// --to DIR: each ring as DIR/NAME.wav. Two rings of one name would write one
// file: the second is refused rather than replacing the first's result.
int UnrollIntoFolder() {
    const std::wstring target = PathFromNative(*folder);
    std::set<std::wstring> written;
    return ForEachFile(names, [&](const std::string& name) {
        const std::wstring out =
            CombinePath(target, NameWithoutExtension(FileNamePart(PathFromNative(name))) + L".wav");
        if (!written.insert(out).second) {
            PrintError(out + Tr(L"\nВ этот файл уже развёрнуто другое кольцо."));
            return ExitFailure;
        }
        return UnrollOne(name, out);
    });
}

int RunUnroll() {
    RefuseStdin(names);
    InstallInterruptHandler();
    if (folder)
        return UnrollIntoFolder();
    if (names.size() != 2)
        throw UsageError("RING and OUT, or RING... --to DIR");
    return UnrollOne(names[0], PathFromNative(names[1]));
}

void Define(CLI::App& app) {
    app.add_option("RING", names, "the ring recording(s), then OUT when --to is not given")
        ->required();
    AddValueOption(app, "--to", folder, "DIR", "unroll each RING into DIR as its name with .wav");
    app.add_flag("--sign", sign, "also sign each result into OUT.dsg");
    app.add_flag("--force", force, "replace an existing OUT or OUT.dsg");
}

const RegisterCommand reg{
    {"unroll",
     "unroll a ring recording into OUT in time order (--sign: also sign it into OUT.dsg; "
     "--force replaces an existing OUT or OUT.dsg; --to DIR: several rings into DIR)",
     Define, RunUnroll, "rovik unroll ring.rng rec.wav --sign\nrovik unroll *.rng --to unrolled/",
     "0    every ring was unrolled\n"
     "2    a wrong command line\n"
     "3    a file is not a ring recording, could not be read or written, or\n"
     "     OUT exists already (without --force); the other rings are still unrolled\n"
     "130  interrupted by Ctrl+C (the old files stay as they were)",
     "(RING OUT | RING... --to DIR) [--sign] [--force]"}};

} // namespace

} // namespace rovik::cli
