#include "manager/files/HashProgressDlg.h"

#include "CommonIds.h"
#include "HashProgressDlgIds.h"
#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "crypto/CryptService.h"
#include "ui/ProgressWindow.h"

namespace rovik {

namespace {

class HashProgressDlg : public ProgressWindow {
public:
    HashProgressDlg(CryptHash& hash, const std::wstring& path, HashPurpose purpose)
        : ProgressWindow(IDD_HASH_PROGRESS, Variant::WhenNeeded, IDC_PROGRESS), hash_(hash),
          purpose_(purpose), file_(path, FileAccess::ReadExisting), size_(file_.Size64()) {
        if (size_ <= 0)
            throw FormattedException(WrongFileSizeText, path.c_str());
    }
    ~HashProgressDlg() override { StopWorker(); }

protected:
    bool Work() override {
        JobProgress().SetTotal(static_cast<std::uint64_t>(size_));
        if (purpose_ == HashPurpose::Signing)
            return HashFileStably(hash_, file_, JobProgress());
        return HashFile(hash_, file_, JobProgress());
    }

private:
    CryptHash& hash_;
    HashPurpose purpose_;
    BinaryFile file_;
    std::int64_t size_;
};

} // namespace

bool HashFileWithProgress(HWND owner, CryptHash& hash, const std::wstring& path,
                          HashPurpose purpose) {
    HashProgressDlg window(hash, path, purpose);
    return window.Run(owner);
}

} // namespace rovik
