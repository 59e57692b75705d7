// rovik check FILE...: the integrity check of recordings by their watermark.

#include "Cli.h"
#include "Json.h"
#include "Language.h"

#include "base/Errors.h"
#include "base/Unicode.h"
#include "watermark/WatermarkDetector.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

namespace rovik::cli {

namespace {

// The checks run in order: a row with a fragment is always "fragment", then a row with the
// file-ends-early text is "cut", and only then does IsDamageRow decide between "gap" and "seam".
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
    // Collected across all rows while their records are printed, so the verdict record can only
    // come after the last row.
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

// Bound to the command line by Define and read by RunCheck and CheckOne.
std::vector<std::string> files;
bool json = false;

// One file's check: its rows on stdout, its status (0 intact, 1 damaged, 3 unreadable).
int CheckOne(const std::string& name, bool several) {
    const std::wstring path = PathFromNative(name);
    // Opening the detector can throw; RunCheck catches that and reports the file as unreadable.
    WatermarkDetector detector(path);
    const WatermarkInput& input = detector.Input();
    PrintDetail(FormatText(Tr(L"%ls: %u байт звука, %u байт в секунду").c_str(), path.c_str(),
                           unsigned{input.dataSize}, unsigned{input.bytesPerSecond}));
    Progress progress;
    {
        ProgressBar bar(Tr(L"Проверка"));
        RunWithProgress(progress, bar, [&] { detector.ScanWatermarks(progress); });
    }
    // A scan stopped by Ctrl+C prints no rows and gives 130.
    if (Interrupted.load())
        return ExitInterrupted;

    // The rows are built even under -q, because the status below depends on them.
    const std::vector<ReportRow> rows = detector.BuildFragmentReport();
    if (json) {
        PrintJson(path, rows, progress.ErrorText());
    } else if (CurrentVerbosity() != Verbosity::Quiet) {
        if (several)
            PrintLine(path + L":");
        for (const ReportRow& row : rows)
            PrintLine(FormatText(L"%ls  %ls  %ls  %ls",
                                 FormatPosition(row.begin, input.bytesPerSecond).c_str(),
                                 FormatPosition(row.end, input.bytesPerSecond).c_str(),
                                 FormatPosition(row.end - row.begin, input.bytesPerSecond).c_str(),
                                 Tr(row.text).c_str()));
    }
    // A read error: the rows show what was found before it.
    if (!progress.ErrorText().empty()) {
        // Returns 3 before the damage loop, so a read error is never reported as a negative
        // verdict.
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

// A file that could not be checked at all: its verdict record, and its message
// naming it.
void PrintUnreadable(const std::wstring& path, const std::wstring& message) {
    // With --json the failure still produces a verdict record, with the message folded onto one
    // line.
    if (json)
        PrintJsonLine(JsonObject("check")
                          .Add("file", path)
                          .Add("verdict", "unreadable")
                          .Add("reason", OneLine(message)));
    // rfind(path, 0) == 0 tests whether the message already begins with the path. If it does not,
    // the path goes on its own line, which PrintError turns into "path: message".
    PrintError(message.rfind(path, 0) == 0 ? message : path + L"\n" + message);
}

int RunCheck() {
    // A "-" is refused as a usage error before any file is opened.
    RefuseStdin(files);
    InstallInterruptHandler();
    int status = ExitSuccess;
    bool first = true;
    for (const std::string& name : files) {
        // A blank line between files, only in text output that is not quiet.
        if (!first && !json && CurrentVerbosity() != Verbosity::Quiet)
            PrintLine(L"");
        first = false;
        try {
            // WorseStatus keeps the worst status so far: after an unreadable file (3), a later
            // damaged file (1) leaves 3.
            status = WorseStatus(status, CheckOne(name, files.size() > 1));
        } catch (const Exception& e) {
            PrintUnreadable(PathFromNative(name), e.Message());
            status = WorseStatus(status, ExitFailure);
        }
        // Only an interruption stops the loop; read failures and damage let the remaining files be
        // checked.
        if (status == ExitInterrupted) {
            PrintError(Tr(L"Прервано."));
            break;
        }
    }
    return status;
}

void Define(CLI::App& app) {
    // required(): at least one FILE must be given.
    app.add_option("FILE", files, "the recordings to check")->required();
    app.add_flag("--json", json,
                 "JSON Lines: a check-row record per row, then the file's check\n"
                 "record with its verdict");
}

// A static object, so the command is registered during static initialisation, before main runs.
const RegisterCommand reg{
    {"check",
     "integrity check: the intact watermark fragments and the gaps between them (status 0: "
     "intact, 1: gaps or no watermarks)",
     Define, RunCheck, "rovik check rec.wav\nrovik check -q *.wav && echo all intact",
     "0    every recording is intact\n"
     "1    a gap, a recording without watermarks or a file cut short\n"
     "2    a wrong command line\n"
     "3    a file could not be read (the others are still checked)\n"
     "130  interrupted by Ctrl+C"}};

} // namespace

} // namespace rovik::cli
