/*
 * Gives each test a uniquely named folder under the system's temporary directory, removed with
 * everything in it when the TempDir is destroyed. Paths are kept as wide strings; Native and Wide
 * convert them to and from std::filesystem paths, through UTF-8 on POSIX. File only joins names,
 * while WriteFile and ReadAll go through BinaryFile to write or read whole files.
 */
#include "support/TempDir.h"

#include "base/BinaryFile.h"
#include "base/Unicode.h"

#include <filesystem>
#include <random>

namespace rovik::test {

namespace {
// std::filesystem converts wide names through the C locale on POSIX; the
// program's names are UTF-8 there whatever the locale.
std::filesystem::path Native(const std::wstring& path) {
#if defined(_WIN32)
    return std::filesystem::path(path);
#else
    return std::filesystem::path(ToUtf8(path));
#endif
}

std::wstring Wide(const std::filesystem::path& path) {
#if defined(_WIN32)
    return path.wstring();
#else
    return FromUtf8(path.string());
#endif
}
} // namespace

TempDir::TempDir() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    // Tries random names until create_directory reports that it made a new folder, so no two
    // TempDirs share one.
    for (;;) {
        auto candidate = base / ("rovik-test-" + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = Wide(candidate);
            return;
        }
    }
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code error;
    std::filesystem::remove_all(Native(path_), error);
}

std::wstring TempDir::File(const std::wstring& name) const {
    return Wide(Native(path_) / Native(name));
}

std::wstring TempDir::WriteFile(const std::wstring& name, const std::string& bytes) const {
    const std::wstring path = File(name);
    // CreateAlways lets the tests write the same name again, as the loops that rewrite f.wav do.
    BinaryFile file(path, FileAccess::CreateAlways);
    file.WriteExact(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return path;
}

std::string TempDir::ReadAll(const std::wstring& path) {
    BinaryFile file(path, FileAccess::ReadExisting);
    // The buffer is sized from the file's 64-bit size and then filled in one read.
    std::string bytes(static_cast<size_t>(file.Size64()), '\0');
    file.ReadExact(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

} // namespace rovik::test
