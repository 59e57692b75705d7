#include "manager/settings/PinDlg.h"

#include "ChangePinDlgIds.h"
#include "PinDlgIds.h"
#include "device/Pin.h"
#include "device/RecorderLink.h"
#include "ui/Messages.h"

namespace rovik {

namespace {
constexpr const wchar_t* WrongPinText = L"Неправильный ПИН-код.";
constexpr const wchar_t* MismatchText = L"Новый ПИН-код и подтверждение ПИН-кода не совпадают.";
constexpr const wchar_t* WrongCurrentPinText = L"Неправильный текущий ПИН-код.";
constexpr UINT WarningBox = MB_OK | MB_ICONEXCLAMATION;
} // namespace

PinDlg::PinDlg(RecorderLink& link) : Dialog(IDD_PIN), link_(link) {}

bool PinDlg::OnInitDialog() {
    SendItemMessage(IDC_PIN, EM_LIMITTEXT, PinMaxLength);
    SetItemTextFormat(IDC_PIN_SERIAL_NUMBER, L"%u", static_cast<unsigned>(link_.SerialNumber()));
    FocusItem(IDC_PIN);
    return false;
}

void PinDlg::OnOK() {
    if (link_.CheckPin(PinValue::FromText(GetItemText(IDC_PIN)))) {
        EndDialog(IDOK);
        return;
    }
    AppMessageBox(WrongPinText, WarningBox);
    ClearItemText(IDC_PIN);
    FocusItem(IDC_PIN);
}

ChangePinDlg::ChangePinDlg(RecorderLink& link) : Dialog(IDD_CHANGE_PIN), link_(link) {}

bool ChangePinDlg::OnInitDialog() {
    for (int id : {IDC_CURRENT_PIN, IDC_NEW_PIN, IDC_CONFIRM_PIN}) {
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
    if (!link_.ChangePin(PinValue::FromText(current), PinValue::FromText(next))) {
        AppMessageBox(WrongCurrentPinText, WarningBox);
        ClearAll();
        return;
    }
    EndDialog(IDOK);
}

} // namespace rovik
