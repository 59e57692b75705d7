#pragma once

// A fresh folder for one test, removed with everything in it when the test ends.

#include <string>

namespace rovik::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::wstring& Path() const { return path_; }
    // The path of a name inside the folder.
    std::wstring File(const std::wstring& name) const;
    // Writes bytes to a new file inside the folder and returns its path.
    std::wstring WriteFile(const std::wstring& name, const std::string& bytes) const;
    // The whole content of a file.
    static std::string ReadAll(const std::wstring& path);

private:
    std::wstring path_;
};

} // namespace rovik::test
