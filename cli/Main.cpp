// rovik: the Ровик-15 manager's command-line tool for Linux users and scripts.

#include "Cli.h"
#include "Language.h"

#include <csignal>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    rovik::cli::SetUpLanguage();
    // A write beyond the file-size limit fails like one on a full disk, so that
    // the command reports it and removes its temporary output, instead of the
    // process being killed half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    return rovik::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
