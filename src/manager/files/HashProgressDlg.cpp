/*
 * Opens the file, refuses an empty one, and hashes it on a worker through a progress window that
 * is shown only when needed. The job picks the stable read for signing and the plain read for
 * checking, and its result becomes the function's.
 */
#include "manager/files/HashProgressDlg.h"

#include "CommonIds.h"
#include "HashProgressDlgIds.h"
#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "crypto/CryptService.h"
#include "ui/ProgressWindow.h"

namespace rovik {

bool HashFileWithProgress(HWND owner, CryptHash& hash, const std::wstring& path,
                          HashPurpose purpose) {
    BinaryFile file(path, FileAccess::ReadExisting);
    const std::int64_t size = file.Size64();
    // A negative size is refused the same way as zero.
    if (size <= 0)
        throw FormattedException(WrongFileSizeText, path.c_str());
    JobProgressWindow window(IDD_HASH_PROGRESS, ProgressWindow::Variant::WhenNeeded, IDC_PROGRESS,
                             [&](Progress& progress) {
                                 progress.SetTotal(static_cast<std::uint64_t>(size));
                                 if (purpose == HashPurpose::Signing)
                                     return HashFileStably(hash, file, progress);
                                 return HashFile(hash, file, progress);
                             });
    return window.Run(owner);
}

} // namespace rovik
