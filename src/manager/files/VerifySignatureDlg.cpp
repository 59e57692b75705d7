/*
 * Checks a recording against a signature file and a public key file, named in three edit fields
 * that each have their own browse button. The Fields table ties every edit to its button, its file
 * filter and the profile value that keeps its text. The texts are restored on opening and saved
 * only when the window is cancelled. OK checks that all three files exist, reads the signature and
 * the key, hashes the recording with progress and reports whether the signature matches, leaving
 * the window open.
 */
#include "manager/files/VerifySignatureDlg.h"

#include "VerifySignatureDlgIds.h"
#include "base/Errors.h"
#include "base/Paths.h"
#include "crypto/CryptService.h"
#include "manager/files/HashProgressDlg.h"
#include "manager/files/SignatureTexts.h"
#include "ui/Dialog.h"
#include "ui/FileDialogs.h"
#include "ui/Messages.h"
#include "ui/Profile.h"

#include <commdlg.h>
#include <shlwapi.h>

#include <cwctype>

namespace rovik {

namespace {

constexpr wchar_t Section[] = L"VerifySign";
constexpr wchar_t FileValue[] = L"File";
constexpr wchar_t SignValue[] = L"Sign";
constexpr wchar_t KeyValue[] = L"Key";
constexpr wchar_t NoSuchFileText[] = L"%ls\nНеправильное имя файла или файл не существует.";
constexpr wchar_t AuthenticText[] = L"Файл подлинный.";
constexpr wchar_t ChangedText[] = L"Файл был изменен.";
constexpr size_t PathLimit = MAX_PATH;

struct Field {
    int edit;
    int browse;
    const wchar_t* value;
    const wchar_t* filter;
};
constexpr Field Fields[] = {
    {IDC_VERIFY_FILE, IDC_VERIFY_BROWSE_FILE, FileValue, RecordingFileFilter},
    {IDC_VERIFY_SIGNATURE_FILE, IDC_VERIFY_BROWSE_SIGNATURE, SignValue, SignatureFileFilter},
    {IDC_VERIFY_KEY_FILE, IDC_VERIFY_BROWSE_KEY, KeyValue, KeyFileFilter},
};

// Strips white space from both ends; for example, "  a.wav " becomes "a.wav", and an all-space
// text becomes empty.
std::wstring TrimSpace(const std::wstring& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::iswspace(text[first]))
        ++first;
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

class VerifySignatureDlg : public Dialog {
public:
    VerifySignatureDlg() : Dialog(IDD_VERIFY_SIGNATURE) {}

protected:
    bool OnInitDialog() override {
        // In this order: the file field's change proposes its signature file,
        // which the remembered signature field then replaces.
        for (const Field& field : Fields)
            SetItemText(field.edit, GetProfileText(Section, field.value));
        return true;
    }

    bool OnCommand(int id, int code, HWND control) override {
        // Each edit of the recording path replaces the signature field with the path derived from
        // it.
        if (id == IDC_VERIFY_FILE && code == EN_CHANGE) {
            ProposeSignatureFile();
            return true;
        }
        return Dialog::OnCommand(id, code, control);
    }

    bool OnButtonClicked(int id) override {
        for (const Field& field : Fields) {
            if (field.browse == id) {
                Browse(field);
                return true;
            }
        }
        return Dialog::OnButtonClicked(id);
    }

    void OnOK() override {
        RepaintNow(Handle());
        // The fields are checked top to bottom and the first missing file throws, so only that
        // field gets the focus.
        const std::wstring path = ExistingFile(IDC_VERIFY_FILE);
        const std::wstring signaturePath = ExistingFile(IDC_VERIFY_SIGNATURE_FILE);
        const std::wstring keyPath = ExistingFile(IDC_VERIFY_KEY_FILE);
        // Both small files are read before the hash, so an unreadable one stops OK before the long
        // hashing starts.
        const ByteBuffer signature = ReadBlobFile(signaturePath);
        const ByteBuffer publicKey = ReadBlobFile(keyPath);

        CryptProvider context = CryptProvider::OpenVerifyContext();
        CryptHash hash(context);
        // false means a cancel or a failure that has already been shown, so nothing more is
        // reported.
        if (!HashFileWithProgress(Handle(), hash, path, HashPurpose::Checking))
            return;
        const bool authentic = VerifySignature(context, hash, signature, publicKey);
        AppMessageBox(authentic ? AuthenticText : ChangedText, MB_OK | MB_ICONEXCLAMATION);
    }

    void OnCancel() override {
        for (const Field& field : Fields)
            WriteProfileText(Section, field.value, GetItemText(field.edit));
        EndDialog(IDCANCEL);
    }

private:
    void ProposeSignatureFile() {
        SetItemText(IDC_VERIFY_SIGNATURE_FILE, SignatureFilePath(GetItemText(IDC_VERIFY_FILE)));
    }

    // The field's text without white space at its ends, naming an existing file;
    // otherwise the focus goes to the field and the user is told.
    std::wstring ExistingFile(int edit) {
        const std::wstring path = TrimSpace(GetItemText(edit));
        if (path.empty() || !PathFileExistsW(path.c_str())) {
            FocusItem(edit);
            throw FormattedException(NoSuchFileText, path.c_str());
        }
        return path;
    }

    void Browse(const Field& field) {
        FileDialog dialog;
        dialog.owner = Handle();
        dialog.filter = field.filter;
        dialog.flags = OFN_FILEMUSTEXIST | OFN_READONLY;
        // The current text is cut to MAX_PATH characters before its folder becomes the dialog's
        // starting folder.
        const std::wstring current = GetItemText(field.edit).substr(0, PathLimit);
        if (!RunFileDialog(dialog, FolderPart(current), L""))
            return;
        SetItemText(field.edit, dialog.fileName);
        // Choosing a recording also proposes its signature file.
        if (field.edit == IDC_VERIFY_FILE)
            ProposeSignatureFile();
    }
};

} // namespace

void ShowVerifySignatureDialog(HWND owner) {
    VerifySignatureDlg dialog;
    dialog.DoModal(owner);
}

} // namespace rovik
