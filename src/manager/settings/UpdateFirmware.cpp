/*
 * Lets the user pick a firmware image file and then runs the transfer through RunFirmwareUpdate,
 * confirming success; a false result gives no message, and an Exception thrown on the way is shown
 * to the user and goes no further.
 */
#include "manager/settings/UpdateFirmware.h"

#include "base/Errors.h"
#include "manager/settings/FirmwareUpdateDlg.h"
#include "ui/Dialog.h"
#include "ui/FileDialogs.h"
#include "ui/Messages.h"

#include <commdlg.h>

namespace rovik {

namespace {
constexpr const wchar_t* ChooseFirmwareTitle = L"Выберите файл прошивки";
constexpr const wchar_t* UpdatedText = L"Прошивка успешно записана в устройство.";
} // namespace

void UpdateFirmware(HWND owner, RecorderLink& link) {
    FileDialog dialog;
    dialog.owner = owner;
    dialog.filter = FirmwareFileFilter;
    dialog.defaultExtension = L"bin";
    dialog.flags = OFN_FILEMUSTEXIST | OFN_READONLY;
    if (!RunFileDialog(dialog, L"", ChooseFirmwareTitle)) {
        return;
    }
    // Redraws the owner where the file dialog was before the transfer ties up the thread.
    RepaintNow(owner);
    try {
        if (RunFirmwareUpdate(owner, link, dialog.fileName)) {
            AppMessageBox(UpdatedText, MB_OK | MB_ICONINFORMATION);
        }
    } catch (const Exception& e) {
        Show(e);
    }
}

} // namespace rovik
