#include "base/SafeOutputFile.h"

#include "base/OutputPlacement.h"

namespace rovik {

SafeOutputFile::SafeOutputFile(std::wstring targetPath, FileMode mode)
    : target_(std::move(targetPath)) {
    output::CheckTarget(target_);
    const NativeFileHandle handle = output::CreateTemporary(target_, mode, temporary_);
    // Write failures name the target: the temporary is gone by the time the user reads them.
    file_.Adopt(target_, handle);
}

SafeOutputFile::~SafeOutputFile() {
    file_.Close();
    if (!committed_)
        output::RemoveTemporary(temporary_);
}

void SafeOutputFile::Commit() {
    Finish(true);
}

bool SafeOutputFile::CommitIfAbsent() {
    return Finish(false);
}

bool SafeOutputFile::Finish(bool replace) {
    file_.Flush();
    file_.Close();
    // A link or folder may have been planted at the target while the bytes were written.
    output::CheckTarget(target_);
    committed_ = output::Place(temporary_, target_, replace);
    if (!committed_)
        output::RemoveTemporary(temporary_);
    return committed_;
}

} // namespace rovik
