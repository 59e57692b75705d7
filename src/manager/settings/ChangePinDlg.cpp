/*
 * Runs the change-PIN dialog. OnOK compares the new PIN with its confirmation, then asks the
 * recorder to change it. Either failure shows a warning, empties all three fields and keeps the
 * dialog open for another try.
 */
#include "manager/settings/ChangePinDlg.h"

#include "ChangePinDlgIds.h"
#include "device/Pin.h"
#include "device/RecorderLink.h"
#include "ui/Dialog.h"
#include "ui/Messages.h"

namespace rovik {

namespace {

constexpr const wchar_t* MismatchText = L"Новый ПИН-код и подтверждение ПИН-кода не совпадают.";
constexpr const wchar_t* WrongCurrentPinText = L"Неправильный текущий ПИН-код.";
constexpr UINT WarningBox = MB_OK | MB_ICONEXCLAMATION;

class ChangePinDlg : public Dialog {
public:
    explicit ChangePinDlg(RecorderLink& link) : Dialog(IDD_CHANGE_PIN), link_(link) {}

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void ClearAll();
    RecorderLink& link_;
};

bool ChangePinDlg::OnInitDialog() {
    for (int id : {IDC_CURRENT_PIN, IDC_NEW_PIN, IDC_CONFIRM_PIN}) {
        // Each field is capped at PinMaxLength characters while typing.
        SendItemMessage(id, EM_LIMITTEXT, PinMaxLength);
    }
    return true;
}

void ChangePinDlg::ClearAll() {
    for (int id : {IDC_CURRENT_PIN, IDC_NEW_PIN, IDC_CONFIRM_PIN}) {
        ClearItemText(id);
    }
    FocusItem(IDC_CURRENT_PIN);
}

void ChangePinDlg::OnOK() {
    std::wstring current = GetItemText(IDC_CURRENT_PIN);
    std::wstring next = GetItemText(IDC_NEW_PIN);
    std::wstring confirmation = GetItemText(IDC_CONFIRM_PIN);
    if (next != confirmation) {
        AppMessageBox(MismatchText, WarningBox);
        ClearAll();
        return;
    }
    // A false result from ChangePin is reported as a wrong current PIN. The mismatch check above
    // runs first, so nothing reaches the recorder until both new entries agree.
    if (!link_.ChangePin(PinValue::FromText(current), PinValue::FromText(next))) {
        AppMessageBox(WrongCurrentPinText, WarningBox);
        ClearAll();
        return;
    }
    EndDialog(IDOK);
}

} // namespace

void ShowChangePinDialog(HWND owner, RecorderLink& link) {
    ChangePinDlg dialog(link);
    // The dialog's result is not passed on.
    dialog.DoModal(owner);
}

} // namespace rovik
