/*
 * Writes each fuzz input into a file under one temporary folder that is created on first use and
 * reused for the whole process, and lets a target read a file back, test whether it exists or
 * delete it. Paths are handed out as wide strings and turned back into UTF-8 for every system
 * call. A folder or write that fails aborts the run, while reading a missing file just gives an
 * empty string.
 */
#pragma once

// The fuzz input as a file in a private temporary folder, for the recording
// readers that work on files.

#include "base/Unicode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace rovik::fuzz {

inline const std::string& FuzzFolder() {
    // mkdtemp fills in the six X characters in place, so the returned pattern is the real folder
    // name; being static, it is made once.
    static const std::string folder = [] {
        std::string pattern = "/tmp/rovik-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }();
    return folder;
}

inline std::wstring WriteInput(const char* name, const std::uint8_t* data, std::size_t size) {
    const std::string path = FuzzFolder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // Short-circuiting skips fclose after a failed write, and any failure aborts.
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
    return FromUtf8(path);
}

inline std::string ReadBack(const std::wstring& path) {
    std::string bytes;
    std::FILE* file = std::fopen(ToUtf8(path).c_str(), "rb");
    // A missing or unreadable file reads back as empty.
    if (file == nullptr)
        return bytes;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

inline bool Exists(const std::wstring& path) {
    return ::access(ToUtf8(path).c_str(), F_OK) == 0;
}

inline void RemoveIfPresent(const std::wstring& path) {
    ::unlink(ToUtf8(path).c_str());
}

inline void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace rovik::fuzz
