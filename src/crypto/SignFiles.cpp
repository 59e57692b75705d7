/*
 * Prepares and runs the signing of a batch of files. SurveyFilesToSign opens each path to total
 * the sizes and flag empty or already-signed files. SignFilesJob::Run then opens the key container
 * once and passes each file to SignOne, which hashes it against the shared Progress and writes its
 * signature file. The worker keeps the file index and the current file's start and size in relaxed
 * atomics, which CurrentIndex and FilePercent read from another thread, so a reader may briefly
 * see values from two different files.
 */
#include "crypto/SignFiles.h"

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Progress.h"

#include <algorithm>

namespace rovik {

SigningSurvey SurveyFilesToSign(const std::vector<std::wstring>& paths) {
    SigningSurvey survey;
    for (const std::wstring& path : paths) {
        BinaryFile file(path, FileAccess::ReadExisting);
        const std::int64_t size = file.Size64();
        // Empty files are left out of the total, matching SignOne, which skips them.
        if (size <= 0)
            survey.holdsEmptyFile = true;
        else
            survey.totalSize += static_cast<std::uint64_t>(size);
        // Once one signed file is found, later paths skip the FileExists check.
        if (!survey.holdsSignedFile && FileExists(SignatureFilePath(path)))
            survey.holdsSignedFile = true;
    }
    return survey;
}

SignFilesJob::SignFilesJob(const std::vector<std::wstring>& paths, std::uint64_t totalSize,
                           const wchar_t* containerName)
    : paths_(paths), totalSize_(totalSize), containerName_(containerName) {}

void SignFilesJob::Run(Progress& progress) {
    progress.SetTotal(totalSize_);
    CryptProvider container = CryptProvider::OpenKeyContainer(containerName_);
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        index_.store(i, std::memory_order_relaxed);
        // Cleared before each file so that FilePercent reports 0 until SignOne stores the new
        // start and size.
        fileSize_.store(0, std::memory_order_relaxed);
        SignOne(container, paths_[i], progress, progress.Done());
    }
}

int SignFilesJob::FilePercent(const Progress& progress) const {
    const std::uint64_t size = fileSize_.load(std::memory_order_relaxed);
    const std::uint64_t start = fileStart_.load(std::memory_order_relaxed);
    const std::uint64_t done = progress.Done();
    // The count may still be that of the previous file for a moment.
    if (size == 0 || done <= start)
        return 0;
    // Capped at 100. For example, start 1000, size 400 and done 1200 give 200 * 100 / 400 = 50.
    return static_cast<int>(std::min(done - start, size) * 100 / size);
}

void SignFilesJob::SignOne(CryptProvider& container, const std::wstring& path, Progress& progress,
                           std::uint64_t batchBefore) {
    BinaryFile file(path, FileAccess::ReadExisting);
    const std::int64_t size = file.Size64();
    if (size <= 0)
        return;
    CryptHash hash(container);
    fileStart_.store(batchBefore, std::memory_order_relaxed);
    fileSize_.store(static_cast<std::uint64_t>(size), std::memory_order_relaxed);
    const bool whole = HashFileStably(hash, file, progress);
    // A false result is reported as a cancel before any signature file is written for this file.
    if (!whole)
        throw CancelException();
    WriteBlobFile(SignatureFilePath(path), SignHash(container, hash));
}

} // namespace rovik
