/*
 * Stores settings as registry values under SettingsRoot in HKEY_CURRENT_USER, one subkey per
 * section. Each call opens its section through a scoped RegistryKey that closes it on return.
 * Reads open read-only and return the fallback on any failure. Writes create keys as needed and
 * report success. Truth values go through the number functions.
 */
#include "ui/Profile.h"

#include <windows.h>

#include <vector>

namespace rovik {

namespace {

// Owns an open registry key.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() {
        if (key_) {
            RegCloseKey(key_);
        }
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // RegCreateKeyExW opens the key or creates it, missing parents included, with read and write
    // access. Without create, the key must already exist. On failure key_ is reset to null, so the
    // destructor closes nothing.
    bool OpenSection(const wchar_t* section, bool create) {
        std::wstring path = std::wstring(SettingsRoot) + L"\\" + section;
        LSTATUS status = create
                             ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                               KEY_READ | KEY_WRITE, nullptr, &key_, nullptr)
                             : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key_);
        if (status != ERROR_SUCCESS) {
            key_ = nullptr;
        }
        return key_ != nullptr;
    }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

} // namespace

std::wstring GetProfileText(const wchar_t* section, const wchar_t* name,
                            const std::wstring& fallback) {
    RegistryKey key;
    if (!key.OpenSection(section, false)) {
        return fallback;
    }
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return fallback;
    }
    // One zero-filled slot lies beyond the reported size, and bytes offers only that size, so the
    // last slot stays a terminator. For example, size 10 gives 6 slots and bytes 10.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
    // If the value grew after the first query, this call fails and the fallback is returned.
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &bytes) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return fallback;
    }
    // The stored string may or may not end with its terminator.
    std::wstring value(buffer.data(), bytes / sizeof(wchar_t));
    // Every trailing NUL is dropped, so a value of only terminators reads as empty.
    while (!value.empty() && value.back() == L'\0') {
        value.pop_back();
    }
    return value;
}

bool WriteProfileText(const wchar_t* section, const wchar_t* name, const std::wstring& value) {
    RegistryKey key;
    if (!key.OpenSection(section, true)) {
        return false;
    }
    DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          bytes) == ERROR_SUCCESS;
}

std::uint32_t GetProfileNumber(const wchar_t* section, const wchar_t* name,
                               std::uint32_t fallback) {
    RegistryKey key;
    if (!key.OpenSection(section, false)) {
        return fallback;
    }
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    // Only a REG_DWORD of exactly four bytes counts. A missing value or any other type gives the
    // fallback.
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value)) {
        return fallback;
    }
    return value;
}

bool WriteProfileNumber(const wchar_t* section, const wchar_t* name, std::uint32_t value) {
    RegistryKey key;
    if (!key.OpenSection(section, true)) {
        return false;
    }
    DWORD data = value;
    return RegSetValueExW(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof(data)) == ERROR_SUCCESS;
}

// The fallback passes through as 1 or 0, so a missing value returns it unchanged.
bool GetProfileBool(const wchar_t* section, const wchar_t* name, bool fallback) {
    return GetProfileNumber(section, name, fallback ? 1 : 0) != 0;
}

bool WriteProfileBool(const wchar_t* section, const wchar_t* name, bool value) {
    return WriteProfileNumber(section, name, value ? 1 : 0);
}

} // namespace rovik
