// The manager's entry point.

#include "device/RecorderLink.h"
#include "manager/ManagerApp.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandTail, int) {
    // The link exists before the application object and goes after it.
    rovik::TheLink();
    rovik::ManagerApp app;
    return app.Run(commandTail ? commandTail : L"");
}
