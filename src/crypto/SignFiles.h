#pragma once

// Signing a batch of files, each into its own signature file (the file's path
// with SignatureFileSuffix), on one worker thread. The survey opens every file
// first, so a batch that names an unreadable file signs nothing; empty files are
// skipped; a cancel or a failure keeps the signatures made before it and never
// leaves a partial signature file.
//
//   const SigningSurvey survey = SurveyFilesToSign(paths);   // window thread
//   SignFilesJob job(paths, survey.totalSize);
//   job.Run(progress);                                       // worker thread

#include "crypto/CryptService.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rovik {

class Progress;

// Empty files cannot be signed (the batch goes on without them).
inline constexpr wchar_t EmptyFilesText[] = L"Пустые файлы не могут быть подписаны.";
// Asked once for a batch where a signature file exists already.
inline constexpr wchar_t AlreadySignedText[] =
    L"Один или несколько файлов уже подписаны.\nПодписать заново?";

struct SigningSurvey {
    std::uint64_t totalSize = 0; // of all files, in bytes
    bool holdsEmptyFile = false;
    bool holdsSignedFile = false; // some path + SignatureFileSuffix exists
};

// Opens every file for reading, in order; a file that cannot be opened throws
// its FileException.
SigningSurvey SurveyFilesToSign(const std::vector<std::wstring>& paths);

class SignFilesJob {
public:
    // paths must outlive the job. containerName is the key container that signs.
    SignFilesJob(const std::vector<std::wstring>& paths, std::uint64_t totalSize,
                 const wchar_t* containerName = KeyContainerName);

    // Worker side: signs every non-empty file in order. The progress counts the
    // bytes of the batch hashed (total: totalSize). Throws CancelException when
    // cancel was requested, and the Exception of a failure; what was signed
    // before either stays signed.
    void Run(Progress& progress);

    // Watcher side, at any time; progress is the one Run was given.
    std::size_t CurrentIndex() const { return index_.load(std::memory_order_relaxed); }
    int FilePercent(const Progress& progress) const;

private:
    void SignOne(CryptProvider& container, const std::wstring& path, Progress& progress,
                 std::uint64_t batchBefore);

    const std::vector<std::wstring>& paths_;
    std::uint64_t totalSize_;
    const wchar_t* containerName_;
    std::atomic<std::size_t> index_{0};
    // The batch's done count when the current file started, and its size.
    std::atomic<std::uint64_t> fileStart_{0};
    std::atomic<std::uint64_t> fileSize_{0};
};

} // namespace rovik
