// rovik check FILE: the integrity check of a recording by its watermark.

#include "Cli.h"
#include "Json.h"
#include "Language.h"

#include "base/Errors.h"
#include "base/Unicode.h"
#include "watermark/WatermarkDetector.h"

#include <cstdio>
#include <string>

namespace rovik::cli {

namespace {

const char* RowKind(const ReportRow& row) {
    if (row.fragment)
        return "fragment";
    if (row.text == FileEndsEarlyText)
        return "cut";
    return IsDamageRow(row) ? "gap" : "seam";
}

// One record per row, then the file's verdict.
void PrintJson(const std::wstring& path, const std::vector<ReportRow>& rows,
               const std::wstring& errorText) {
    bool damaged = false;
    for (const ReportRow& row : rows) {
        damaged = damaged || IsDamageRow(row);
        JsonObject record("check-row");
        record.Add("file", path)
            .Add("kind", RowKind(row))
            .Add("begin", row.begin)
            .Add("end", row.end)
            .Add("text", Tr(row.text));
        if (row.fragment)
            record.Add("time", IsoLocalDateTime(WatermarkCalendarTime(row.fragment->time)))
                .Add("id", WatermarkIdText(row.fragment->id))
                .Add("number", row.fragment->number);
        PrintJsonLine(record);
    }
    JsonObject verdict("check");
    verdict.Add("file", path)
        .Add("verdict", !errorText.empty() ? "unreadable"
                        : damaged          ? "damaged"
                                           : "intact");
    if (!errorText.empty())
        verdict.Add("reason", errorText);
    PrintJsonLine(verdict);
}

int RunCheck(Arguments& args) {
    const bool json = args.TakeFlag("--json");
    const std::vector<std::string> files = args.Positionals();
    if (files.size() != 1)
        throw UsageError("exactly one FILE");

    WatermarkDetector detector(PathFromNative(files[0]));
    const WatermarkInput& input = detector.Input();
    InstallInterruptHandler();
    Progress progress;
    {
        ProgressBar bar(Tr(L"Проверка"));
        RunWithProgress(progress, bar, [&] { detector.ScanWatermarks(progress); });
    }
    if (Interrupted.load()) {
        PrintError(Tr(L"Прервано."));
        return ExitInterrupted;
    }

    const std::vector<ReportRow> rows = detector.BuildFragmentReport();
    if (json) {
        PrintJson(PathFromNative(files[0]), rows, progress.ErrorText());
    } else {
        for (const ReportRow& row : rows)
            PrintLine(FormatText(L"%ls  %ls  %ls  %ls",
                                 FormatPosition(row.begin, input.bytesPerSecond).c_str(),
                                 FormatPosition(row.end, input.bytesPerSecond).c_str(),
                                 FormatPosition(row.end - row.begin, input.bytesPerSecond).c_str(),
                                 Tr(row.text).c_str()));
    }
    // A read error: the rows show what was found before it.
    if (!progress.ErrorText().empty()) {
        PrintError(progress.ErrorText());
        return ExitFailure;
    }
    // The seam of a ring recording is no damage; any other row without a
    // fragment is a gap, a recording without watermarks or a file cut short.
    for (const ReportRow& row : rows)
        if (IsDamageRow(row))
            return ExitNegative;
    return ExitSuccess;
}

const RegisterCommand reg{
    {"check", "FILE [--json]",
     "integrity check: the intact watermark fragments and the gaps between them (status 0: "
     "intact, 1: gaps or no watermarks)",
     RunCheck}};

} // namespace

} // namespace rovik::cli
