/*
 * Starts and stops one rovik-recsim process per SimulatedRecorder on POSIX systems. Start makes a
 * fresh temporary folder, spawns the simulator with its control port, port and request log inside
 * it, and waits for both ports to appear. Stop ends the process, checks its exit and removes the
 * folder. Start ignores the settings, which the constructor sends over the control port instead.
 */
#include "device/SimulatedRecorder.h"

#include "base/Unicode.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn so the simulator inherits the test's environment.
extern char** environ;

namespace rovik::test {

namespace {
constexpr auto StartTime = std::chrono::seconds(10);
constexpr auto StartPoll = std::chrono::milliseconds(5);
} // namespace

// A native simulator can always be started, so no test is skipped on this platform.
bool SimulatedRecorder::Available() {
    return true;
}

void SimulatedRecorder::Start(const std::map<std::string, std::string>&) {
    // mkdtemp fills in the XXXXXX in place, so the name must be a writable array.
    char folder[] = "/tmp/rovik-recsim-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        ADD_FAILURE() << "cannot make a folder for the simulator";
        return;
    }
    folder_ = folder;
    const std::string program = ROVIK_BINARY_DIR "/tools/recsim/rovik-recsim";
    const std::string control = folder_ + "/control";
    const std::string port = folder_ + "/recorder";
    const std::string log = folder_ + "/requests.log";
    std::vector<std::string> words = {program, "--control", control, "--log", log, port};
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The simulator's standard output goes to /dev/null; its other streams stay those of the test.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return;
    }
    pid_ = pid;
    // Polls every 5 ms for up to 10 s. The paths are set even after a timeout, and opening the
    // control port then fails in the constructor.
    const auto deadline = std::chrono::steady_clock::now() + StartTime;
    while (!(std::filesystem::exists(control) && std::filesystem::exists(port)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(StartPoll);
    portPath_ = FromUtf8(port);
    controlPath_ = FromUtf8(control);
}

void SimulatedRecorder::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Ending on SIGTERM must be a normal exit with status 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "simulator status " << status;
        pid_ = -1;
    }
    if (!folder_.empty()) {
        // The simulator removes its links itself; whatever else is left goes now.
        EXPECT_FALSE(
            std::filesystem::exists(std::filesystem::symlink_status(folder_ + "/recorder")));
        // symlink_status above counts even a dangling link as present. Errors from removing the
        // rest are ignored.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

} // namespace rovik::test
