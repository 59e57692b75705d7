/*
 * Signs a batch of files in a progress window that is shown only when needed. ShowSignFilesDialog
 * first surveys the files for empty ones, already signed ones and their total size. The window
 * then runs the SignFilesJob on a worker while ShowProgress draws the current file's percentage,
 * the batch percentage and the current file's path.
 */
#include "manager/files/SignFilesDlg.h"

#include "SignFilesDlgIds.h"
#include "base/Errors.h"
#include "base/Progress.h"
#include "crypto/SignFiles.h"
#include "ui/Messages.h"
#include "ui/ProgressWindow.h"

#include <commctrl.h>

namespace rovik {

namespace {

constexpr int FullPercent = 100;
constexpr int NothingShown = -1;

class SignFilesDlg : public ProgressWindow {
public:
    SignFilesDlg(const std::vector<std::wstring>& paths, std::uint64_t totalSize)
        : ProgressWindow(IDD_SIGN_FILES, Variant::WhenNeeded, IDC_SIGN_FILE_BAR), paths_(paths),
          job_(paths, totalSize) {}
    ~SignFilesDlg() override { StopWorker(); }

protected:
    bool Work() override {
        try {
            job_.Run(JobProgress());
            return true;
        } catch (const CancelException&) {
            return false;
        }
    }

    bool OnInitDialog() override {
        ProgressWindow::OnInitDialog();
        for (int bar : {IDC_SIGN_FILE_BAR, IDC_SIGN_TOTAL_BAR})
            SendItemMessage(bar, PBM_SETRANGE, 0, MAKELPARAM(0, FullPercent));
        // Shows the first file straight away. The job's index then matches shownIndex_ 0, so
        // ShowProgress changes the path only once the job moves on.
        SetItemText(IDC_SIGN_FILE_PATH, paths_.empty() ? L"" : paths_.front());
        SetItemText(IDC_SIGN_FILE_PERCENT, L"0%");
        SetItemText(IDC_SIGN_TOTAL_PERCENT, L"0%");
        shownIndex_ = 0;
        ShowProgress();
        return true;
    }

    void ShowProgress() override {
        const int filePercent = job_.FilePercent(JobProgress());
        if (filePercent != shownFilePercent_) {
            shownFilePercent_ = filePercent;
            ShowPercent(IDC_SIGN_FILE_PERCENT, IDC_SIGN_FILE_BAR, filePercent);
        }
        const int totalPercent = JobProgress().Percent();
        if (totalPercent != shownTotalPercent_) {
            shownTotalPercent_ = totalPercent;
            ShowPercent(IDC_SIGN_TOTAL_PERCENT, IDC_SIGN_TOTAL_BAR, totalPercent);
        }
        const std::size_t index = job_.CurrentIndex();
        // The bounds check keeps an index past the last file, if the job reports one, from reading
        // outside paths_.
        if (index != shownIndex_ && index < paths_.size()) {
            shownIndex_ = index;
            SetItemText(IDC_SIGN_FILE_PATH, paths_[index]);
        }
    }

private:
    void ShowPercent(int textId, int barId, int percent) const {
        SetItemTextFormat(textId, L"%u%%", static_cast<unsigned>(percent));
        SendItemMessage(barId, PBM_SETPOS, static_cast<WPARAM>(percent));
    }

    // This is a reference, so the caller's vector must outlive the window, as it does in
    // ShowSignFilesDialog.
    const std::vector<std::wstring>& paths_;
    SignFilesJob job_;
    std::size_t shownIndex_ = 0;
    // NothingShown is no real percentage, so the first ShowProgress draws both bars.
    int shownFilePercent_ = NothingShown;
    int shownTotalPercent_ = NothingShown;
};

} // namespace

void ShowSignFilesDialog(HWND owner, const std::vector<std::wstring>& paths) {
    try {
        const SigningSurvey survey = SurveyFilesToSign(paths);
        if (survey.holdsEmptyFile)
            AppMessageBox(EmptyFilesText, MB_OK);
        // Only Yes goes on; No and Cancel both leave without signing anything.
        if (survey.holdsSignedFile && AppMessageBox(AlreadySignedText, MB_YESNOCANCEL) != IDYES)
            return;
        SignFilesDlg window(paths, survey.totalSize);
        window.Run(owner);
    } catch (const Exception& e) {
        Show(e);
    }
}

} // namespace rovik
