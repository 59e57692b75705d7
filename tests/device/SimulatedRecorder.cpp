/*
 * Drives a recorder simulator through a line-based control port, where each command is one text
 * line answered by lines ending in ok or by an error line. The constructor starts the simulator
 * through the platform's Start, opens the control port, resets it, applies the starting settings
 * and clears the request log. State, Log and Requests parse the answers to the state and log
 * commands. Every helper goes through Control, which returns empty text after a failure and lets
 * the test carry on.
 */
#include "device/SimulatedRecorder.h"

#include "device/Transport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace rovik::test {

namespace {
// Read timeout given to the control port; a whole answer may take up to ControlAnswerTime.
constexpr std::uint32_t ControlReadTimeout = 100;
constexpr auto ControlAnswerTime = std::chrono::seconds(10);
} // namespace

SimulatedRecorder::SimulatedRecorder(const std::map<std::string, std::string>& settings) {
    Start(settings);
    // Opened only after Start has filled controlPath_. If opening fails, control_ stays null and
    // every later Control returns empty.
    control_ = OpenSystemPort(controlPath_);
    if (control_ == nullptr) {
        ADD_FAILURE() << "cannot open the simulator's control port";
        return;
    }
    control_->SetTimeouts(ControlReadTimeout);
    // The settings are applied over a fresh reset, as the test fixture does when it reuses a
    // simulator.
    Control("reset");
    for (const auto& [key, value] : settings)
        Set(key, value);
    Control("clear-log");
}

SimulatedRecorder::~SimulatedRecorder() {
    control_.reset();
    Stop();
}

std::string SimulatedRecorder::Control(const std::string& line) {
    if (control_ == nullptr)
        return {};
    // Each command goes out as one newline-terminated line.
    const std::string request = line + "\n";
    control_->Write(reinterpret_cast<const std::uint8_t*>(request.data()), request.size());
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + ControlAnswerTime;
    while (std::chrono::steady_clock::now() < deadline) {
        std::uint8_t buffer[4096];
        const std::size_t n = control_->Read(buffer, sizeof buffer);
        answer.append(reinterpret_cast<const char*>(buffer), n);
        // Answers can arrive in pieces, so completeness is checked after each read: the answer is
        // done when it is exactly ok or ends in an ok line.
        const bool ok = answer == "ok\n" ||
                        (answer.size() > 3 && answer.compare(answer.size() - 4, 4, "\nok\n") == 0);
        if (ok)
            return answer.substr(0, answer.size() - 3);
        // An error line counts only once its newline has arrived; a partial line is read further.
        if (answer.rfind("error ", 0) == 0 || answer.find("\nerror ") != std::string::npos) {
            if (answer.back() == '\n') {
                ADD_FAILURE() << "simulator: " << line << ": " << answer;
                return {};
            }
        }
    }
    ADD_FAILURE() << "the simulator did not answer " << line;
    return {};
}

void SimulatedRecorder::Set(const std::string& key, const std::string& value) {
    Control("set " + key + " " + value);
}

std::map<std::string, std::string> SimulatedRecorder::State() {
    std::map<std::string, std::string> state;
    std::istringstream in(Control("state"));
    for (std::string line; std::getline(in, line);) {
        // A state line is a key, a space and its value. A line without a space is dropped, and a
        // repeated key keeps its last value.
        const auto space = line.find(' ');
        if (space != std::string::npos)
            state[line.substr(0, space)] = line.substr(space + 1);
    }
    return state;
}

std::vector<LoggedRequest> SimulatedRecorder::Log() {
    std::vector<LoggedRequest> log;
    std::istringstream in(Control("log"));
    for (std::string line; std::getline(in, line);) {
        LoggedRequest entry;
        const auto space = line.find(' ');
        entry.micros = std::stoll(line.substr(0, space));
        entry.hex = line.substr(space + 1);
        // A log line holds the arrival time in microseconds and the hex bytes, optionally followed
        // by one of these notes, which is moved from hex into note.
        for (const char* note : {" unknown", " incomplete"}) {
            const std::string tail = note;
            if (entry.hex.size() > tail.size() &&
                entry.hex.compare(entry.hex.size() - tail.size(), tail.size(), tail) == 0) {
                entry.hex.resize(entry.hex.size() - tail.size());
                entry.note = tail.substr(1);
            }
        }
        log.push_back(entry);
    }
    return log;
}

std::vector<std::string> SimulatedRecorder::Requests() {
    std::vector<std::string> out;
    for (const auto& entry : Log())
        out.push_back(entry.hex);
    return out;
}

} // namespace rovik::test
