/*
 * Runs the ring-unroll job in a progress window that opens before the work starts and shows the
 * source and destination paths. The dialog's modal result is what ShowUnrollRingFileDialog
 * returns.
 */
#include "manager/files/UnrollRingFileDlg.h"

#include "CommonIds.h"
#include "UnrollRingFileDlgIds.h"
#include "recordings/RingUnrollJob.h"
#include "ui/ProgressWindow.h"

namespace rovik {

namespace {

class UnrollRingFileDlg : public ProgressWindow {
public:
    UnrollRingFileDlg(const std::wstring& source, const std::wstring& destination, bool sign)
        : ProgressWindow(IDD_UNROLL_RING_FILE, Variant::WindowFirst, IDC_PROGRESS),
          job_(source, destination, sign) {}
    // Stops the worker before job_ is destroyed, because the worker runs the job.
    ~UnrollRingFileDlg() override { StopWorker(); }

protected:
    bool OnInitDialog() override {
        // The paths are filled in before the base handler runs, and the base handler's result is
        // returned as this one's.
        SetItemText(IDC_UNROLL_SOURCE, job_.SourcePath());
        SetItemText(IDC_UNROLL_DESTINATION, job_.DestinationPath());
        return ProgressWindow::OnInitDialog();
    }

    // The job keeps its failure's text in the progress; a cancel removes its
    // partial output before the worker ends.
    bool Work() override {
        job_.Work(JobProgress());
        // Only Succeeded counts; any other outcome ends the work as failed.
        return job_.Result() == RingUnrollJob::Outcome::Succeeded;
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
