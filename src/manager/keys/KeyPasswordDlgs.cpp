/*
 * Implements the two password dialogs on a shared base that holds a reference to the caller's
 * password and the list of edit controls to empty. Each subclass's OnOK reads the edits into local
 * strings guarded by PasswordWiper. On acceptance the typed text is swapped into the caller's
 * string, the edits are cleared and the dialog ends with IDOK. Cancel only clears the edits and
 * ends with IDCANCEL.
 */
#include "manager/keys/KeyPasswordDlgs.h"

#include "ExportKeyPasswordDlgIds.h"
#include "ImportKeyPasswordDlgIds.h"
#include "crypto/CryptService.h"
#include "ui/Dialog.h"
#include "ui/Messages.h"

#include <vector>

namespace rovik {

namespace {

constexpr wchar_t MismatchText[] =
    L"Набранные пароли не совпадают. Наберите в обоих полях один и тот же пароль.";

// A password dialog: whatever was typed leaves the edit controls when it ends.
class PasswordDlg : public Dialog {
public:
    PasswordDlg(int templateId, std::wstring& password, std::initializer_list<int> edits)
        : Dialog(templateId), password_(password), edits_(edits) {}

protected:
    void ClearEdits() const {
        for (int edit : edits_)
            ClearItemText(edit);
    }

    void Accept(std::wstring& typed) {
        // Swapping moves the text without making another copy. Afterwards typed holds the caller's
        // former contents, which the subclass's wiper erases on return.
        password_.swap(typed);
        ClearEdits();
        EndDialog(IDOK);
    }

    void OnCancel() override {
        ClearEdits();
        EndDialog(IDCANCEL);
    }

private:
    std::wstring& password_;
    std::vector<int> edits_;
};

class ExportKeyPasswordDlg : public PasswordDlg {
public:
    explicit ExportKeyPasswordDlg(std::wstring& password)
        : PasswordDlg(IDD_EXPORT_KEY_PASSWORD, password,
                      {IDC_EXPORT_PASSWORD, IDC_EXPORT_PASSWORD_CONFIRM}) {}

protected:
    void OnOK() override {
        std::wstring typed = GetItemText(IDC_EXPORT_PASSWORD);
        std::wstring confirmed = GetItemText(IDC_EXPORT_PASSWORD_CONFIRM);
        const PasswordWiper wipeTyped(typed);
        const PasswordWiper wipeConfirmed(confirmed);
        // On a mismatch the dialog stays open with both edits emptied, and the wipers still erase
        // both strings on return.
        if (typed != confirmed) {
            AppMessageBox(MismatchText, MB_OK | MB_ICONEXCLAMATION);
            ClearEdits();
            FocusItem(IDC_EXPORT_PASSWORD);
            return;
        }
        Accept(typed);
    }
};

class ImportKeyPasswordDlg : public PasswordDlg {
public:
    explicit ImportKeyPasswordDlg(std::wstring& password)
        : PasswordDlg(IDD_IMPORT_KEY_PASSWORD, password, {IDC_IMPORT_PASSWORD}) {}

protected:
    // The import takes a single entry with no confirmation, and an empty field is accepted as the
    // empty password.
    void OnOK() override {
        std::wstring typed = GetItemText(IDC_IMPORT_PASSWORD);
        const PasswordWiper wipeTyped(typed);
        Accept(typed);
    }
};

} // namespace

PasswordWiper::~PasswordWiper() {
    WipeText(password_);
}

bool AskExportPassword(HWND owner, std::wstring& password) {
    ExportKeyPasswordDlg dialog(password);
    return dialog.DoModal(owner) == IDOK;
}

bool AskImportPassword(HWND owner, std::wstring& password) {
    ImportKeyPasswordDlg dialog(password);
    return dialog.DoModal(owner) == IDOK;
}

} // namespace rovik
