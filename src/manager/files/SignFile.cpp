/*
 * Signs one recording for the main window. The user first picks where the signature goes; then the
 * key container is opened, the file is hashed in its signing mode, the hash is signed and the
 * signature is written. Every Exception raised along the way ends in one message box.
 */
#include "manager/files/SignFile.h"

#include "base/Errors.h"
#include "crypto/CryptService.h"
#include "manager/files/HashProgressDlg.h"
#include "manager/files/SignatureTexts.h"
#include "recordings/PlatformFiles.h"
#include "ui/Dialog.h"
#include "ui/FileDialogs.h"
#include "ui/Messages.h"

#include <commdlg.h>

namespace rovik {

namespace {

constexpr wchar_t SaveSignatureTitle[] = L"Укажите файл для сохранения подписи";
constexpr wchar_t CheckPathText[] = L"\nПроверьте правильность пути и имени файла";
constexpr wchar_t SignatureWrittenText[] = L"Цифровая подпись записана в файл";

bool ChooseSignatureFile(FileDialog& dialog) {
    return RunFileDialog(dialog, L"", SaveSignatureTitle);
}

// Writes the signature, asking for another name while the write fails; false
// when the user gave up. The signed file itself is no place for its signature:
// writing there would destroy the recording the signature is about.
bool WriteSignature(FileDialog& dialog, const std::wstring& signedFile,
                    const ByteBuffer& signature) {
    // Loops until a write succeeds or the user declines. OK in the message box, followed by a
    // chosen file, tries again; Cancel in either one returns false.
    for (;;) {
        std::wstring failure;
        if (IsSameFile(dialog.fileName, signedFile)) {
            failure = FormattedException(SameFileText, dialog.fileName.c_str()).Message();
        } else {
            try {
                WriteBlobFile(dialog.fileName, signature);
                return true;
            } catch (const FileException& e) {
                failure = e.Message();
            }
        }
        if (AppMessageBox(failure + CheckPathText, MB_OKCANCEL | MB_ICONSTOP) != IDOK ||
            !ChooseSignatureFile(dialog))
            return false;
    }
}

} // namespace

void SignOneFile(HWND owner, const std::wstring& path) {
    try {
        FileDialog dialog;
        dialog.save = true;
        dialog.owner = owner;
        dialog.filter = SignatureFileFilter;
        dialog.defaultExtension = SignatureFileExtension;
        dialog.flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
        // The proposed name is derived from the recording's path.
        dialog.fileName = SignatureFilePath(path);
        if (!ChooseSignatureFile(dialog))
            return;
        // Repaints the owner now, before the key container and the hashing hold up the thread.
        RepaintNow(owner);

        CryptProvider container = CryptProvider::OpenKeyContainer();
        CryptHash hash(container);
        // A cancel or a failed hash ends quietly here, because the failure has already been shown.
        if (!HashFileWithProgress(owner, hash, path, HashPurpose::Signing))
            return;
        const ByteBuffer signature = SignHash(container, hash);
        if (WriteSignature(dialog, path, signature))
            ShowDoneWithPath(SignatureWrittenText, dialog.fileName);
    } catch (const Exception& e) {
        Show(e);
    }
}

} // namespace rovik
