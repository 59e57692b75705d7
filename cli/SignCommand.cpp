// rovik sign FILE...: detached signatures with the user's signature key pair,
// written next to each file as FILE.dsg.

#include "Cli.h"
#include "Language.h"

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Unicode.h"
#include "crypto/CryptService.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace rovik::cli {

namespace {

struct Survey {
    std::vector<std::wstring> signable;
    std::uint64_t totalSize = 0;
    bool emptyFile = false;
    bool alreadySigned = false;
};

// Every file must open before anything is signed.
Survey SurveyFiles(const std::vector<std::string>& names) {
    Survey survey;
    for (const auto& name : names) {
        const std::wstring path = PathFromNative(name);
        BinaryFile file(path, FileAccess::ReadExisting);
        const std::int64_t size = file.Size64();
        if (size <= 0) {
            survey.emptyFile = true;
            continue;
        }
        survey.signable.push_back(path);
        survey.totalSize += static_cast<std::uint64_t>(size);
        try {
            BinaryFile existing(SignatureFilePath(path), FileAccess::ReadExisting);
            survey.alreadySigned = true;
        } catch (const FileException&) {
        }
    }
    return survey;
}

std::vector<std::string> names;
bool force = false;

int RunSign() {
    RefuseStdin(names);
    const Survey survey = SurveyFiles(names);
    if (survey.alreadySigned && !force) {
        PrintError(Tr(L"Один или несколько файлов уже подписаны."));
        PrintError(Tr(L"rovik sign --force подписывает их заново."));
        return ExitFailure;
    }
    if (survey.emptyFile)
        PrintError(Tr(L"Пустые файлы не могут быть подписаны."));

    InstallInterruptHandler();
    CryptProvider container = CryptProvider::OpenKeyContainer();
    ProgressBar bar(Tr(L"Подпись"));
    // One count over the whole batch.
    Progress progress;
    progress.SetTotal(survey.totalSize);
    for (const auto& path : survey.signable) {
        CryptHash hash(container);
        BinaryFile file(path, FileAccess::ReadExisting);
        bool whole = false;
        RunWithProgress(progress, bar, [&] { whole = HashFileStably(hash, file, progress); });
        if (!whole) {
            bar.Finish();
            PrintError(Tr(L"Прервано."));
            return ExitInterrupted;
        }
        const ByteBuffer signature = SignHash(container, hash);
        const std::wstring signaturePath = SignatureFilePath(path);
        WriteBlobFile(signaturePath, signature);
        bar.Finish();
        PrintNotice(Tr(L"Цифровая подпись записана в файл ") + signaturePath);
    }
    return survey.emptyFile ? ExitFailure : ExitSuccess;
}

void Define(CLI::App& app) {
    app.add_option("FILE", names, "the files to sign")->required();
    app.add_flag("--force", force, "replace existing signatures");
}

const RegisterCommand reg{{"sign",
                           "sign files with your key pair into FILE.dsg (--force replaces "
                           "existing signatures)",
                           Define, RunSign, "rovik sign rec1.wav rec2.wav",
                           "0    every file was signed\n"
                           "2    a wrong command line\n"
                           "3    a file could not be read or signed, an empty file, or a\n"
                           "     signature exists already (without --force)\n"
                           "130  interrupted by Ctrl+C"}};

} // namespace

} // namespace rovik::cli
