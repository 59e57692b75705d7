// rovik repair FILE...: completes recordings that were never closed, in place.

#include "Cli.h"
#include "Language.h"
#include "RecordingFiles.h"

#include "recordings/Repair.h"

namespace rovik::cli {

namespace {

int RunRepair(Arguments& args) {
    const std::vector<std::string> names = args.Positionals();
    if (names.empty())
        throw UsageError("at least one FILE");
    int status = ExitSuccess;
    for (const auto& name : names) {
        try {
            ListedFile listed = ListFile(name);
            FileEntry& entry = listed.entry;
            // The file manager repairs only unfinished recordings whose format and
            // length it could read.
            if (!entry.Has(FileEntry::FormatValid | FileEntry::DurationKnown |
                           FileEntry::Unfinished)) {
                PrintLine(PathFromNative(name) + Tr(L": не требует исправления"));
                continue;
            }
            if (!RepairRecording(entry, listed.directory)) {
                PrintError(PathFromNative(name) + Tr(L": не удалось исправить"));
                status = ExitFailure;
                continue;
            }
            PrintLine(PathFromNative(name) + Tr(L": исправлено, длительность ") +
                      DescribeEntry(entry, ColumnDuration));
        } catch (const Exception& e) {
            PrintError(e.Message());
            status = ExitFailure;
        }
    }
    return status;
}

const RegisterCommand reg{{"repair", "FILE...",
                           "complete unfinished recordings in place (RIFF and data sizes from "
                           "the file's length)",
                           RunRepair}};

} // namespace

} // namespace rovik::cli
