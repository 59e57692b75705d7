#pragma once

// The application object: the locale, single-instance start-up, the service
// word and the main window run modally.

#include <windows.h>

#include <string>

namespace rovik {

// The command-line tail that turns on the service menu, compared without regard to case.
inline constexpr const wchar_t* ServiceWord = L"SRVIS";

// The name the running copy is found by: its window message and its mutex.
inline constexpr const char* InstanceText = "9D2E41C7-3B8A-4F06-B5E2-71C0A4D83F19";
inline constexpr const char* InstanceMutexName = "Global\\9D2E41C7-3B8A-4F06-B5E2-71C0A4D83F19";

// True when the whole tail equals the service word in any mix of case.
bool IsServiceWord(const std::wstring& commandTail);

class ManagerApp {
public:
    // Sets the run-time library's locale to Russian, numbers kept in "C".
    ManagerApp();
    ~ManagerApp();
    ManagerApp(const ManagerApp&) = delete;
    ManagerApp& operator=(const ManagerApp&) = delete;

    // Runs the start-up sequence and the main window; the process exit code.
    int Run(const std::wstring& commandTail);

    bool ServiceMode() const { return serviceMode_; }
    UINT InstanceMessage() const { return instanceMessage_; }

private:
    // Brings the running copy to the front, or says that one runs.
    void ActivateRunningCopy() const;

    UINT instanceMessage_ = 0;
    HANDLE instanceMutex_ = nullptr;
    bool serviceMode_ = false;
};

} // namespace rovik
