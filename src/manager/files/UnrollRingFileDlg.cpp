#include "manager/files/UnrollRingFileDlg.h"

#include "CommonIds.h"
#include "UnrollRingFileDlgIds.h"
#include "base/Errors.h"
#include "recordings/RingUnrollJob.h"
#include "ui/ProgressWindow.h"

namespace rovik {

namespace {

class UnrollRingFileDlg : public ProgressWindow {
public:
    UnrollRingFileDlg(const std::wstring& source, const std::wstring& destination, bool sign)
        : ProgressWindow(IDD_UNROLL_RING_FILE, Variant::WindowFirst, IDC_PROGRESS),
          job_(source, destination, sign) {}
    ~UnrollRingFileDlg() override {
        job_.cancelRequested = true;
        StopWorker();
    }

protected:
    bool OnInitDialog() override {
        SetItemText(IDC_UNROLL_SOURCE, job_.SourcePath());
        SetItemText(IDC_UNROLL_DESTINATION, job_.DestinationPath());
        return ProgressWindow::OnInitDialog();
    }

    bool Work() override {
        job_.Work();
        if (job_.Result() == RingUnrollJob::Outcome::Failed) {
            throw TextException(job_.errorText);
        }
        return job_.Result() == RingUnrollJob::Outcome::Succeeded;
    }

    void ShowProgress() override {
        SetCount(job_.done.load(), job_.total.load());
        ProgressWindow::ShowProgress();
    }

    void OnCancel() override {
        // The job watches its own flag; the window then waits for it to clean up.
        job_.cancelRequested = true;
        ProgressWindow::OnCancel();
    }

private:
    RingUnrollJob job_;
};

} // namespace

INT_PTR ShowUnrollRingFileDialog(HWND owner, const std::wstring& source,
                                 const std::wstring& destination, bool sign) {
    UnrollRingFileDlg dialog(source, destination, sign);
    return dialog.DoModal(owner);
}

} // namespace rovik
