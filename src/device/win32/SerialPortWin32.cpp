// The recorder's port on Windows: discovery through the device installer and the
// port opened as a COM file with total time-outs.

#include "base/Errors.h"
#include "device/RecorderLink.h"

#include <windows.h>

#include <devguid.h>
#include <setupapi.h>

namespace rovik {

namespace {

// Restricts the device listing to ports of the recorder's USB interface 00.
constexpr const wchar_t* RecorderEnumerator = L"USB\\Vid_7E21&Pid_0C3A&MI_00";
constexpr const wchar_t* PortNameProperty = L"PortName";
// With this prefix CreateFileW opens any COM name, including those above COM9.
constexpr const wchar_t* DevicePathPrefix = L"\\\\.\\";
// The port name is read into this many bytes; a name that needs PortNameLimit or
// more (with its terminator) is not taken.
constexpr DWORD PortNameBufferSize = 64;
constexpr DWORD PortNameLimit = 63;

class Win32SerialPort final : public SerialPort {
public:
    explicit Win32SerialPort(HANDLE handle) : handle_(handle) {}
    ~Win32SerialPort() override { CloseHandle(handle_); }

    // Both totals get the same constant, and the interval and multipliers are zero. A call
    // therefore returns whatever moved once the constant has elapsed.
    void SetTimeouts(std::uint32_t milliseconds) override {
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = 0;
        timeouts.ReadTotalTimeoutMultiplier = 0;
        timeouts.ReadTotalTimeoutConstant = milliseconds;
        timeouts.WriteTotalTimeoutMultiplier = 0;
        timeouts.WriteTotalTimeoutConstant = milliseconds;
        SetCommTimeouts(handle_, &timeouts);
    }

    std::size_t Write(const std::uint8_t* bytes, std::size_t count) override {
        DWORD written = 0;
        // A write time-out is not a failure: WriteFile succeeds with fewer bytes in written.
        if (!WriteFile(handle_, bytes, static_cast<DWORD>(count), &written, nullptr))
            throw RovikException();
        return written;
    }

    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        DWORD read = 0;
        // On a time-out ReadFile also succeeds, with read short, possibly 0. Only an API failure
        // throws.
        if (!ReadFile(handle_, buffer, static_cast<DWORD>(count), &read, nullptr))
            throw RovikException();
        return read;
    }

private:
    HANDLE handle_;
};

// Owns a device information list.
class DeviceList {
public:
    // Takes ownership. INVALID_HANDLE_VALUE, which a failed SetupDiGetClassDevsW returns, means
    // there is nothing to destroy.
    explicit DeviceList(HDEVINFO list) : list_(list) {}
    ~DeviceList() {
        if (list_ != INVALID_HANDLE_VALUE)
            SetupDiDestroyDeviceInfoList(list_);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
    HDEVINFO Get() const { return list_; }
    bool Valid() const { return list_ != INVALID_HANDLE_VALUE; }

private:
    HDEVINFO list_;
};

class RegistryKey {
public:
    explicit RegistryKey(HKEY key) : key_(key) {}
    ~RegistryKey() {
        // Both null and INVALID_HANDLE_VALUE count as empty, since SetupDiOpenDevRegKey reports
        // failure with the latter.
        if (key_ != INVALID_HANDLE_VALUE && key_ != nullptr)
            RegCloseKey(key_);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    HKEY Get() const { return key_; }
    bool Valid() const { return key_ != INVALID_HANDLE_VALUE && key_ != nullptr; }

private:
    HKEY key_;
};

using GetCustomDevicePropertyFunction = BOOL(WINAPI*)(HDEVINFO, PSP_DEVINFO_DATA, PCWSTR, DWORD,
                                                      PDWORD, PBYTE, DWORD, PDWORD);

// SetupDiGetCustomDevicePropertyW, which some systems (Wine) lack: resolved at
// run time so that the program still starts there.
GetCustomDevicePropertyFunction CustomDevicePropertyFunction() {
    // The function-local static resolves the address once, with thread-safe initialisation; every
    // later call reuses the result, even a null one.
    static const auto function = [] {
        // The DLL is normally already loaded through the import; it is loaded here only when it is
        // not.
        HMODULE setupapi = GetModuleHandleW(L"setupapi.dll");
        if (setupapi == nullptr)
            setupapi = LoadLibraryW(L"setupapi.dll");
        return setupapi == nullptr
                   ? nullptr
                   : reinterpret_cast<GetCustomDevicePropertyFunction>(reinterpret_cast<void*>(
                         GetProcAddress(setupapi, "SetupDiGetCustomDevicePropertyW")));
    }();
    return function;
}

// The device's "PortName" into name; false when it is missing, not a string or
// too long.
bool ReadPortName(HDEVINFO list, SP_DEVINFO_DATA& device, std::wstring& name) {
    BYTE buffer[PortNameBufferSize] = {};
    DWORD type = 0;
    DWORD size = 0;
    // Both branches fill the same buffer, type and byte size. They read the PortName property
    // directly or, without that function, from the device's registry key.
    if (const auto function = CustomDevicePropertyFunction()) {
        if (!function(list, &device, PortNameProperty, 0, &type, buffer, sizeof buffer, &size))
            return false;
    } else {
        RegistryKey key(
            SetupDiOpenDevRegKey(list, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ));
        if (!key.Valid())
            return false;
        // On input this is the buffer's capacity; on output it is the number of bytes stored.
        size = sizeof buffer;
        if (RegQueryValueExW(key.Get(), PortNameProperty, nullptr, &type, buffer, &size) !=
            ERROR_SUCCESS)
            return false;
    }
    // Size is in bytes, terminator included. COM3 takes 10 bytes and passes; at most 31 wide
    // characters fit under the limit.
    if (type != REG_SZ || size >= PortNameLimit)
        return false;
    const auto* text = reinterpret_cast<const wchar_t*>(buffer);
    // wcsnlen is bounded by the characters actually read, so a value without a terminator cannot
    // run past them, and the terminator is left out.
    name.assign(text, wcsnlen(text, size / sizeof(wchar_t)));
    return true;
}

class SetupApiTransport final : public LinkTransport {
public:
    std::vector<std::wstring> FindPorts() override {
        std::vector<std::wstring> paths;
        DeviceList list(
            SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, RecorderEnumerator, nullptr, DIGCF_PRESENT));
        if (!list.Valid())
            return paths;
        // SetupDiEnumDeviceInfo fails past the last device, which ends the loop. Devices whose
        // name cannot be read are skipped.
        for (DWORD index = 0;; ++index) {
            // cbSize must be set before each enumeration call.
            SP_DEVINFO_DATA device{};
            device.cbSize = sizeof device;
            if (!SetupDiEnumDeviceInfo(list.Get(), index, &device))
                break;
            std::wstring name;
            if (ReadPortName(list.Get(), device, name))
                paths.push_back(DevicePathPrefix + name);
        }
        return paths;
    }
};

} // namespace

LinkFailure PortOpenFailure(SystemErrorCode code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return LinkFailure::NoSuchPort;
    // A COM port that another program holds refuses the second opener access.
    case ERROR_ACCESS_DENIED:
    // The share mode of 0 in OpenSystemPort makes a second opener fail this way.
    case ERROR_SHARING_VIOLATION:
        return LinkFailure::Busy;
    default:
        return LinkFailure::Other;
    }
}

std::unique_ptr<SerialPort> OpenSystemPort(const std::wstring& path) {
    // Share mode 0 keeps the port exclusive, and no overlapped flag makes reads and writes
    // synchronous under the time-outs. On failure the last error is left for PortOpenFailure.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<Win32SerialPort>(handle);
}

std::unique_ptr<LinkTransport> SystemTransport() {
    return std::make_unique<SetupApiTransport>();
}

std::wstring SystemPortPath(std::wstring name) {
    // "COM9" names the device \\.\COM9.
    if (name.rfind(L"\\\\", 0) != 0)
        name = DevicePathPrefix + name;
    return name;
}

} // namespace rovik
