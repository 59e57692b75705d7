#include "manager/files/EncodeProgressDlg.h"

#include "CommonIds.h"
#include "EncodeProgressDlgIds.h"

namespace rovik {

EncodeProgressDlg::EncodeProgressDlg(const WaveFileInfo& source, std::uint32_t bitrate,
                                     const std::wstring& outputPath)
    : ProgressWindow(IDD_ENCODE_PROGRESS, Variant::WhenNeeded, IDC_PROGRESS),
      conversion_(source, bitrate, outputPath) {}

EncodeProgressDlg::~EncodeProgressDlg() {
    // The worker uses the conversion: it must be gone before the conversion is.
    StopWorker();
}

} // namespace rovik
