#pragma once

// A recorder simulator (tools/recsim) for one test. Natively each instance starts
// its own rovik-recsim on a fresh pty; in the Windows tree the simulator runs
// beside the Wine prefix (tests/link/with-recsim.sh) and each instance resets it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rovik {
class SerialPort;
}

namespace rovik::test {

struct LoggedRequest {
    std::int64_t micros = 0; // arrival of the first byte
    std::string hex;         // "16 02"
    std::string note;        // "unknown", "incomplete" or empty
};

class SimulatedRecorder {
public:
    // Starting settings as for rovik-recsim's --KEY VALUE.
    explicit SimulatedRecorder(const std::map<std::string, std::string>& settings = {});
    ~SimulatedRecorder();
    SimulatedRecorder(const SimulatedRecorder&) = delete;
    SimulatedRecorder& operator=(const SimulatedRecorder&) = delete;

    // False when no simulator can be reached (the Windows tree run without one).
    static bool Available();

    // The path that NamedPortTransport opens.
    std::wstring PortPath() const { return portPath_; }

    // One control command; its answer lines without the final "ok". Fails the test on an error.
    std::string Control(const std::string& line);
    void Set(const std::string& key, const std::string& value);
    std::map<std::string, std::string> State();
    std::vector<LoggedRequest> Log();
    // The requests' bytes only.
    std::vector<std::string> Requests();

private:
    void Start(const std::map<std::string, std::string>& settings);
    void Stop();

    std::wstring portPath_;
    std::wstring controlPath_;
    std::unique_ptr<SerialPort> control_;
    std::string folder_;
    int pid_ = -1;
};

} // namespace rovik::test
