/*
 * Runs the key-file workflows behind the three public functions. Each asks the user for what it
 * needs through modal dialogs, opens the key container only after that, moves the key blob between
 * file and container, and reports the outcome itself. Any Exception thrown along the way ends the
 * workflow in its catch and is shown with Show, so callers get no error back. Passwords live in
 * local strings guarded by PasswordWiper, which wipes them on every return and on an exception.
 */
#include "manager/keys/KeyFiles.h"

#include "base/Errors.h"
#include "crypto/CryptService.h"
#include "manager/files/SignatureTexts.h"
#include "manager/keys/KeyPasswordDlgs.h"
#include "ui/Dialog.h"
#include "ui/FileDialogs.h"
#include "ui/Messages.h"

#include <commdlg.h>

namespace rovik {

namespace {

constexpr wchar_t SaveKeyTitle[] = L"Укажите файл для сохранения ключа";
constexpr wchar_t OpenPrivateKeyTitle[] = L"Выберите файл с закрытым ключом";
constexpr wchar_t KeyWrittenText[] = L"Ключ записан в файл";
constexpr wchar_t KeyImportedText[] = L"Закрытый ключ импортирован";

// The key file to write, proposed under its usual name; empty when cancelled.
std::wstring ChooseKeyFileToWrite(HWND owner, const wchar_t* proposedName) {
    FileDialog dialog;
    dialog.save = true;
    dialog.owner = owner;
    dialog.filter = KeyFileFilter;
    dialog.defaultExtension = KeyFileExtension;
    // OFN_OVERWRITEPROMPT makes the dialog ask before an existing key file is replaced.
    dialog.flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    dialog.fileName = proposedName;
    return RunFileDialog(dialog, L"", SaveKeyTitle) ? dialog.fileName : L"";
}

// If WriteBlobFile throws, the done message is skipped and the caller's catch shows the error
// instead.
void WriteKeyFile(const std::wstring& path, const ByteBuffer& blob) {
    WriteBlobFile(path, blob);
    ShowDoneWithPath(KeyWrittenText, path);
}

} // namespace

void ExportPublicKeyFile(HWND owner) {
    try {
        const std::wstring path = ChooseKeyFileToWrite(owner, PublicKeyFileName);
        if (path.empty())
            return;
        RepaintNow(owner);
        // The container is opened only after a path was chosen, so a cancelled dialog never
        // touches it.
        CryptProvider container = CryptProvider::OpenKeyContainer();
        WriteKeyFile(path, ExportPublicKey(container));
    } catch (const Exception& e) {
        Show(e);
    }
}

void ExportPrivateKeyFile(HWND owner) {
    try {
        std::wstring password;
        const PasswordWiper wiper(password);
        // The password is asked for before the file dialog opens; cancelling either one returns
        // with nothing written.
        if (!AskExportPassword(owner, password))
            return;
        RepaintNow(owner);
        const std::wstring path = ChooseKeyFileToWrite(owner, PrivateKeyFileName);
        if (path.empty())
            return;
        CryptProvider container = CryptProvider::OpenKeyContainer();
        WriteKeyFile(path, ExportPrivateKey(container, password.c_str()));
    } catch (const Exception& e) {
        Show(e);
    }
}

void ImportPrivateKeyFile(HWND owner) {
    try {
        FileDialog dialog;
        dialog.owner = owner;
        dialog.filter = KeyFileFilter;
        dialog.defaultExtension = KeyFileExtension;
        dialog.flags = OFN_FILEMUSTEXIST | OFN_READONLY;
        if (!RunFileDialog(dialog, L"", OpenPrivateKeyTitle))
            return;
        RepaintNow(owner);
        // A file of an impossible size is refused before the password is asked for.
        const ByteBuffer file = ReadBlobFile(dialog.fileName);
        std::wstring password;
        const PasswordWiper wiper(password);
        if (!AskImportPassword(owner, password))
            return;
        CryptProvider container = CryptProvider::OpenKeyContainer();
        ImportPrivateKey(container, file, password.c_str());
        AppMessageBox(KeyImportedText, MB_OK | MB_ICONINFORMATION);
    } catch (const Exception& e) {
        Show(e);
    }
}

} // namespace rovik
