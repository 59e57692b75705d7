// rovik repair FILE...: completes recordings that were never closed, in place.

#include "Cli.h"
#include "Language.h"
#include "RecordingFiles.h"

#include "recordings/Repair.h"

#include <CLI/CLI.hpp>

namespace rovik::cli {

namespace {

std::vector<std::string> names;

// Each FILE is handled in turn. A failure sets the status to ExitFailure but does not stop the
// loop, so the run fails if any file failed. A file that needs no repair still counts as success.
int RunRepair() {
    RefuseStdin(names);
    int status = ExitSuccess;
    for (const auto& name : names) {
        try {
            ListedFile listed = ListFile(name);
            FileEntry& entry = listed.entry;
            // The file manager repairs only unfinished recordings whose format and
            // length it could read.
            if (!entry.Has(FileEntry::FormatValid | FileEntry::DurationKnown |
                           FileEntry::Unfinished)) {
                PrintNotice(PathFromNative(name) + Tr(L": не требует исправления"));
                continue;
            }
            // The folder is the one ListFile derived, "." for a bare name. The duration printed
            // afterwards is read from the entry as RepairRecording left it.
            if (!RepairRecording(entry, listed.directory)) {
                PrintError(PathFromNative(name) + Tr(L": не удалось исправить"));
                status = ExitFailure;
                continue;
            }
            PrintNotice(PathFromNative(name) + Tr(L": исправлено, длительность ") +
                        DescribeEntry(entry, ColumnDuration));
        } catch (const Exception& e) {
            PrintError(e.Message());
            status = ExitFailure;
        }
    }
    return status;
}

void Define(CLI::App& app) {
    app.add_option("FILE", names, "the recordings to complete")->required();
}

const RegisterCommand reg{{"repair",
                           "complete unfinished recordings in place (RIFF and data sizes from "
                           "the file's length)",
                           Define, RunRepair, "rovik repair rec.wav",
                           "0    every file is complete (repaired or needing no repair)\n"
                           "2    a wrong command line\n"
                           "3    a file could not be read or repaired (the others still are)"}};

} // namespace

} // namespace rovik::cli
