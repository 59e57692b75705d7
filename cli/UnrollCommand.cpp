// rovik unroll RING OUT [--sign]: a ring recording into an ordinary WAVE file in
// time order, with a signature file OUT.dsg when asked.

#include "Cli.h"
#include "RecordingFiles.h"

#include "recordings/RingUnrollJob.h"

namespace rovik::cli {

namespace {

int RunUnroll(Arguments& args) {
    const bool sign = args.TakeFlag("--sign");
    const std::vector<std::string> names = args.Positionals();
    if (names.size() != 2)
        throw UsageError("RING and OUT");

    // The file manager offers unrolling only for what its reader marks unrollable.
    const ListedFile ring = ListFile(names[0]);
    if (!ring.entry.Has(FileEntry::Unrollable)) {
        PrintError(FormatText(L"%ls\nФайл не является кольцевой записью.",
                              PathFromNative(names[0]).c_str()));
        return ExitFailure;
    }

    InstallInterruptHandler();
    RingUnrollJob job(PathFromNative(names[0]), PathFromNative(names[1]), sign);
    Progress progress;
    ProgressBar bar(L"Разворачивание кольца");
    // Ctrl+C is the window's Cancel: the worker stops after its block and
    // removes what it wrote.
    RunWithProgress(progress, bar, [&] { job.Work(progress); });
    bar.Finish();

    switch (job.Result()) {
    case RingUnrollJob::Outcome::Succeeded:
        PrintLine(L"Кольцо развёрнуто в файл " + job.DestinationPath());
        if (sign)
            PrintLine(L"Цифровая подпись записана в файл " + job.SignaturePath());
        return ExitSuccess;
    case RingUnrollJob::Outcome::Cancelled:
        PrintError(L"Прервано.");
        return ExitInterrupted;
    default:
        PrintError(progress.ErrorText());
        return ExitFailure;
    }
}

const RegisterCommand reg{{"unroll", "RING OUT [--sign]",
                           "unroll a ring recording into OUT in time order (--sign: also sign "
                           "it into OUT.dsg)",
                           RunUnroll}};

} // namespace

} // namespace rovik::cli
