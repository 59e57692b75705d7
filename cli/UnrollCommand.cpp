// rovik unroll RING OUT [--sign] [--force]: a ring recording into an ordinary
// WAVE file in time order, with a signature file OUT.dsg when asked. An existing
// OUT or OUT.dsg is replaced only with --force, and only once the run is complete.

#include "Cli.h"
#include "Language.h"
#include "RecordingFiles.h"

#include "recordings/RingUnrollJob.h"

namespace rovik::cli {

namespace {

int RunUnroll(Arguments& args) {
    const bool sign = args.TakeFlag("--sign");
    const bool force = args.TakeFlag("--force");
    const std::vector<std::string> names = args.Positionals();
    if (names.size() != 2)
        throw UsageError("RING and OUT");

    // The file manager offers unrolling only for what its reader marks unrollable.
    const ListedFile ring = ListFile(names[0]);
    if (!ring.entry.Has(FileEntry::Unrollable)) {
        PrintError(FormatText(Tr(L"%ls\nФайл не является кольцевой записью.").c_str(),
                              PathFromNative(names[0]).c_str()));
        return ExitFailure;
    }

    RingUnrollJob job(PathFromNative(names[0]), PathFromNative(names[1]), sign);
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

    Progress progress;
    ProgressBar bar(Tr(L"Разворачивание кольца"));
    // Ctrl+C is the window's Cancel: the worker stops after its block and
    // leaves the old files as they were.
    RunWithProgress(progress, bar, [&] { job.Work(progress); });
    bar.Finish();

    switch (job.Result()) {
    case RingUnrollJob::Outcome::Succeeded:
        PrintLine(Tr(L"Кольцо развёрнуто в файл ") + job.DestinationPath());
        if (sign)
            PrintLine(Tr(L"Цифровая подпись записана в файл ") + job.SignaturePath());
        return ExitSuccess;
    case RingUnrollJob::Outcome::Cancelled:
        PrintError(Tr(L"Прервано."));
        return ExitInterrupted;
    default:
        PrintError(progress.ErrorText());
        return ExitFailure;
    }
}

const RegisterCommand reg{{"unroll", "RING OUT [--sign] [--force]",
                           "unroll a ring recording into OUT in time order (--sign: also sign "
                           "it into OUT.dsg; --force replaces an existing OUT or OUT.dsg)",
                           RunUnroll}};

} // namespace

} // namespace rovik::cli
