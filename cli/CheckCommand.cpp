// rovik check FILE: the integrity check of a recording by its watermark.

#include "Cli.h"

#include "base/Errors.h"
#include "base/Unicode.h"
#include "watermark/WatermarkDetector.h"

#include <cstdio>
#include <string>

namespace rovik::cli {

namespace {

std::string JsonRow(const ReportRow& row) {
    std::string out = "{\"begin\": " + std::to_string(row.begin) +
                      ", \"end\": " + std::to_string(row.end) +
                      ", \"text\": " + JsonString(row.text);
    if (row.fragment) {
        const CalendarTime time = WatermarkCalendarTime(row.fragment->time);
        char iso[64];
        std::snprintf(iso, sizeof iso, "%04u-%02u-%02uT%02u:%02u:%02u", time.year, time.month,
                      time.day, time.hour, time.minute, time.second);
        out += std::string(", \"time\": \"") + iso +
               "\", \"id\": " + JsonString(WatermarkIdText(row.fragment->id)) +
               ", \"number\": " + std::to_string(row.fragment->number);
    }
    return out + "}";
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
        ProgressBar bar(L"Проверка");
        RunWithProgress(progress, bar, [&] { detector.ScanWatermarks(progress); });
    }
    if (Interrupted.load()) {
        PrintError(L"rovik check: interrupted");
        return ExitInterrupted;
    }

    const std::vector<ReportRow> rows = detector.BuildFragmentReport();
    if (json) {
        std::string out = "[";
        for (std::size_t i = 0; i < rows.size(); ++i)
            out += (i == 0 ? "\n  " : ",\n  ") + JsonRow(rows[i]);
        out += "\n]\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
    } else {
        for (const ReportRow& row : rows)
            PrintLine(FormatText(L"%ls  %ls  %ls  %ls",
                                 FormatPosition(row.begin, input.bytesPerSecond).c_str(),
                                 FormatPosition(row.end, input.bytesPerSecond).c_str(),
                                 FormatPosition(row.end - row.begin, input.bytesPerSecond).c_str(),
                                 row.text.c_str()));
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
