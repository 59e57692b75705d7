#include "manager/files/EncodeProgressDlg.h"

#include "CommonIds.h"
#include "EncodeProgressDlgIds.h"

#include <commctrl.h>

namespace rovik {

EncodeProgressDlg::EncodeProgressDlg(const WaveFileInfo& source, std::uint32_t bitrate,
                                     const std::wstring& outputPath)
    : ProgressWindow(IDD_ENCODE_PROGRESS, Variant::WhenNeeded, IDC_PROGRESS),
      conversion_(source, bitrate, outputPath) {}

EncodeProgressDlg::~EncodeProgressDlg() {
    // The worker uses the conversion: it must be gone before the conversion is.
    conversion_.Cancel();
    StopWorker();
}

void EncodeProgressDlg::ShowProgress() {
    const int percent = static_cast<int>(conversion_.Percent());
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        SendItemMessage(BarId(), PBM_SETPOS, static_cast<WPARAM>(percent));
    }
}

void EncodeProgressDlg::OnCancel() {
    conversion_.Cancel();
    ProgressWindow::OnCancel();
}

} // namespace rovik
