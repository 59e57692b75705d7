#pragma once

// A file whose bytes live in memory: the readers of the recording formats work
// on it as on a file on disk, without a system call per read (fuzzing, tests).

#include "base/BinaryFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rovik {

class MemoryFile : public RandomAccessFile {
public:
    MemoryFile(std::wstring name, const std::uint8_t* data, std::size_t size);
    MemoryFile(std::wstring name, std::vector<std::uint8_t> bytes);

    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void ReadExact(void* buffer, std::uint32_t count) override;
    // Writes past the end grow the file, a gap filled with zeros as on disk.
    std::uint32_t Write(const void* buffer, std::uint32_t count) override;
    void WriteExact(const void* buffer, std::uint32_t count) override;
    // A position past the end is allowed, before the start is not.
    std::int64_t Seek64(std::int64_t distance, SeekMethod method) override;
    std::int64_t Tell64() override { return position_; }
    std::int64_t Size64() override { return static_cast<std::int64_t>(bytes_.size()); }
    const std::wstring& Name() const override { return name_; }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::wstring name_;
    std::vector<std::uint8_t> bytes_;
    std::int64_t position_ = 0;
};

} // namespace rovik
