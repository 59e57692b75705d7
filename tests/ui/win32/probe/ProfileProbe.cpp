// Writes a known set of settings, or checks that they read back.
//   profile_probe.exe write | check
// Exit status 0 when the step succeeded.

#include "ui/Profile.h"

#include <windows.h>

#include <cwchar>

namespace {
constexpr const wchar_t* Section = L"ProbeSection";
constexpr const wchar_t* Folder = L"C:\\Записи\\2024";
constexpr std::uint32_t Number = 0xC0FFEE;
} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        return 2;
    }
    if (std::wcscmp(argv[1], L"write") == 0) {
        bool ok = rovik::WriteProfileText(Section, L"FilesDir", Folder) &&
                  rovik::WriteProfileNumber(Section, L"Bitrate", Number) &&
                  rovik::WriteProfileBool(Section, L"UseSRC", true) &&
                  rovik::WriteProfileBool(Section, L"Off", false);
        return ok ? 0 : 1;
    }
    if (std::wcscmp(argv[1], L"check") == 0) {
        bool ok = rovik::GetProfileText(Section, L"FilesDir") == Folder &&
                  rovik::GetProfileNumber(Section, L"Bitrate", 0) == Number &&
                  rovik::GetProfileBool(Section, L"UseSRC", false) &&
                  !rovik::GetProfileBool(Section, L"Off", true);
        return ok ? 0 : 1;
    }
    return 2;
}
