#pragma once

// The settings store: one registry key per section under
// HKEY_CURRENT_USER\Software\Vorlent Labs\Rovik-15 Manager. Reads fall back to
// the default when a value is absent or of another type; writes create the
// keys they need and report success (a settings store never interrupts the
// user: callers may ignore a failed write).

#include <cstdint>
#include <string>

namespace rovik {

// The key every section lives under, relative to HKEY_CURRENT_USER.
inline constexpr const wchar_t* SettingsRoot = L"Software\\Vorlent Labs\\Rovik-15 Manager";

std::wstring GetProfileText(const wchar_t* section, const wchar_t* name,
                            const std::wstring& fallback = L"");
bool WriteProfileText(const wchar_t* section, const wchar_t* name, const std::wstring& value);

std::uint32_t GetProfileNumber(const wchar_t* section, const wchar_t* name, std::uint32_t fallback);
bool WriteProfileNumber(const wchar_t* section, const wchar_t* name, std::uint32_t value);

// Truth values are stored as the integers 1 and 0; any non-zero value reads as true.
bool GetProfileBool(const wchar_t* section, const wchar_t* name, bool fallback);
bool WriteProfileBool(const wchar_t* section, const wchar_t* name, bool value);

} // namespace rovik
