#include "device/Transport.h"

namespace rovik {

namespace {

// A transport that knows exactly one port, the one the user named.
class NamedTransport final : public LinkTransport {
public:
    explicit NamedTransport(std::wstring path) : path_(std::move(path)) {}
    std::vector<std::wstring> FindPorts() override { return {path_}; }

private:
    std::wstring path_;
};

} // namespace

std::unique_ptr<SerialPort> LinkTransport::OpenPort(const std::wstring& path) {
    return OpenSystemPort(path);
}

std::unique_ptr<LinkTransport> NamedPortTransport(std::wstring path) {
    return std::make_unique<NamedTransport>(SystemPortPath(std::move(path)));
}

} // namespace rovik
