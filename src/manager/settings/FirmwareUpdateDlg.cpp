#include "manager/settings/FirmwareUpdateDlg.h"

#include "CommonIds.h"
#include "FirmwareUpdateDlgIds.h"
#include "device/FirmwareTransfer.h"
#include "device/RecorderLink.h"
#include "ui/ProgressWindow.h"

namespace rovik {

namespace {

class FirmwareUpdateDlg : public ProgressWindow {
public:
    FirmwareUpdateDlg(RecorderLink& link, const std::wstring& path)
        : ProgressWindow(IDD_FIRMWARE_UPDATE, Variant::Uninterruptible, IDC_PROGRESS), link_(link),
          job_(path) {}
    // The transfer is never abandoned: the window goes only after the worker.
    ~FirmwareUpdateDlg() override { StopWorker(); }

protected:
    bool Work() override {
        job_.Run(link_, JobProgress());
        return true;
    }

private:
    RecorderLink& link_;
    FirmwareUpdateJob job_;
};

} // namespace

bool RunFirmwareUpdate(HWND owner, RecorderLink& link, const std::wstring& path) {
    FirmwareUpdateDlg window(link, path);
    return window.Run(owner);
}

} // namespace rovik
