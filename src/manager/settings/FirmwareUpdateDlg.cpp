#include "manager/settings/FirmwareUpdateDlg.h"

#include "CommonIds.h"
#include "FirmwareUpdateDlgIds.h"
#include "device/FirmwareTransfer.h"
#include "device/RecorderLink.h"
#include "ui/ProgressWindow.h"

namespace rovik {

bool RunFirmwareUpdate(HWND owner, RecorderLink& link, const std::wstring& path) {
    FirmwareUpdateJob job(path);
    // The transfer is never abandoned: the window goes only after the worker.
    JobProgressWindow window(IDD_FIRMWARE_UPDATE, ProgressWindow::Variant::Uninterruptible,
                             IDC_PROGRESS, [&](Progress& progress) {
                                 job.Run(link, progress);
                                 return true;
                             });
    return window.Run(owner);
}

} // namespace rovik
