#include "manager/settings/ServiceMenuDlg.h"

#include "ServiceMenuDlgIds.h"
#include "base/Errors.h"
#include "base/SafeOutputFile.h"
#include "device/FirmwareTransfer.h"
#include "device/RecorderLink.h"
#include "manager/settings/DebugInfoDlg.h"
#include "manager/settings/SerialNumberDlg.h"
#include "manager/settings/UpdateFirmware.h"
#include "ui/Dialog.h"
#include "ui/FileDialogs.h"
#include "ui/Messages.h"

#include <commdlg.h>

#include <memory>

namespace rovik {

namespace {

constexpr const wchar_t* FormatQuestionText = L"Точно?";
constexpr const wchar_t* SaveFirmwareTitle = L"Выберите Файл прошивки";
constexpr const wchar_t* ReadProgressText = L"Прочитано %u КБ";
constexpr const wchar_t* FirmwareSavedText = L"Текущая прошивка записана в файл %ls";
// Added to the failure's message when the file holds only part of the firmware:
// nobody must keep it as a copy to restore from.
constexpr const wchar_t* IncompleteFileText =
    L"%ls\n\nПрошивка прочитана не полностью: файл %ls содержит только первые %u КБ "
    L"и не годится как резервная копия.";
// A failed read-out never costs the file that was there: an earlier copy stays whole.
constexpr const wchar_t* KeptFileText =
    L"%ls\n\nПрошивка прочитана не полностью; файл %ls остался прежним.";
// Four blocks of 256 bytes are one kilobyte.
constexpr std::uint32_t BlocksPerKilobyte = 4;

// The wait cursor while the window thread is busy with the recorder.
class WaitCursor {
public:
    WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};

class ServiceMenuDlg : public Dialog {
public:
    ServiceMenuDlg(RecorderLink& link, const std::function<void()>& serialNumberChanged)
        : Dialog(IDD_SERVICE_MENU), link_(link), serialNumberChanged_(serialNumberChanged) {}

protected:
    bool OnButtonClicked(int id) override;

private:
    void ChangeSerialNumber();
    void FormatNand();
    void ReadFirmware();
    void SaveFirmware(const std::wstring& path);

    RecorderLink& link_;
    const std::function<void()>& serialNumberChanged_;
};

bool ServiceMenuDlg::OnButtonClicked(int id) {
    switch (id) {
    case IDC_CHANGE_SERIAL_NUMBER:
        ChangeSerialNumber();
        return true;
    case IDC_FORMAT_NAND:
        FormatNand();
        return true;
    case IDC_READ_FIRMWARE:
        ReadFirmware();
        return true;
    case IDC_SHOW_DEBUG_INFO:
        ShowDebugInfo(Handle(), link_);
        return true;
    default:
        return false;
    }
}

void ServiceMenuDlg::ChangeSerialNumber() {
    if (ShowSerialNumberDialog(Handle(), link_) && serialNumberChanged_) {
        serialNumberChanged_();
    }
}

void ServiceMenuDlg::FormatNand() {
    if (AppMessageBox(FormatQuestionText, MB_YESNOCANCEL) != IDYES) {
        return;
    }
    try {
        link_.FormatNand();
    } catch (const Exception& e) {
        Show(e);
    }
}

void ServiceMenuDlg::ReadFirmware() {
    FileDialog dialog;
    dialog.save = true;
    dialog.owner = Handle();
    dialog.filter = FirmwareFileFilter;
    dialog.defaultExtension = L"bin";
    dialog.flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    dialog.fileName = L"firmware.bin";
    if (!RunFileDialog(dialog, L"", SaveFirmwareTitle)) {
        return;
    }
    const std::wstring caption = GetItemText(IDC_READ_FIRMWARE);
    try {
        SaveFirmware(dialog.fileName);
    } catch (const Exception& e) {
        SetItemText(IDC_READ_FIRMWARE, caption);
        Show(e);
        return;
    }
    SetItemText(IDC_READ_FIRMWARE, caption);
    MessageBoxFormat(MB_OK | MB_ICONINFORMATION, FirmwareSavedText, dialog.fileName.c_str());
}

// The blocks go to a temporary file beside the target as the recorder delivers
// them; the caption of the button counts the kilobytes. A complete read-out
// replaces the target. One that fails part way leaves the blocks read so far
// under the target's name only where no file was, and the message says that the
// file is incomplete; an earlier file of that name stays as it was.
void ServiceMenuDlg::SaveFirmware(const std::wstring& path) {
    SafeOutputFile out(path);
    WaitCursor busy;
    UpdateWindow(Handle());
    std::uint32_t blocks = 0;
    try {
        ReadFirmwareOut(link_, out.File(), [&](std::uint32_t block) {
            blocks = block + 1;
            if (block % BlocksPerKilobyte == 0) {
                SetItemTextFormat(IDC_READ_FIRMWARE, ReadProgressText,
                                  static_cast<unsigned>(block / BlocksPerKilobyte));
                UpdateWindow(Item(IDC_READ_FIRMWARE));
            }
        });
    } catch (const Exception& e) {
        if (!out.CommitIfAbsent())
            throw FormattedException(KeptFileText, e.Message().c_str(), path.c_str());
        throw FormattedException(IncompleteFileText, e.Message().c_str(), path.c_str(),
                                 static_cast<unsigned>(blocks / BlocksPerKilobyte));
    }
    out.Commit();
}

} // namespace

void ShowServiceMenu(HWND owner, RecorderLink& link,
                     const std::function<void()>& serialNumberChanged) {
    ServiceMenuDlg dialog(link, serialNumberChanged);
    dialog.DoModal(owner);
}

} // namespace rovik
