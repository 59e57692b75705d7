// rovik verify FILE --key KEY.key [--sig FILE.dsg]: checks a file against its
// detached signature and the signer's public key file.

#include "Cli.h"

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Unicode.h"
#include "crypto/CryptService.h"

#include <string>
#include <sys/stat.h>

namespace rovik::cli {

namespace {

// The same check and text as the verification window's fields.
std::wstring ExistingFile(const std::string& name) {
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0)
        throw FormattedException(L"%ls\nНеправильное имя файла или файл не существует.",
                                 PathFromNative(name).c_str());
    return PathFromNative(name);
}

int RunVerify(Arguments& args) {
    const std::optional<std::string> key = args.TakeOption("--key");
    const std::optional<std::string> sig = args.TakeOption("--sig");
    const std::vector<std::string> names = args.Positionals();
    if (names.size() != 1)
        throw UsageError("exactly one FILE");
    if (!key)
        throw UsageError("--key KEY.key is required");

    const std::wstring path = ExistingFile(names[0]);
    const std::wstring signaturePath = ExistingFile(sig ? *sig : names[0] + ".dsg");
    const std::wstring keyPath = ExistingFile(*key);
    const ByteBuffer signature = ReadBlobFile(signaturePath);
    const ByteBuffer publicKey = ReadBlobFile(keyPath);

    CryptProvider context = CryptProvider::OpenVerifyContext();
    CryptHash hash(context);
    BinaryFile file(path, FileAccess::ReadExisting);
    const std::int64_t size = file.Size64();
    if (size <= 0)
        throw FormattedException(WrongFileSizeText, path.c_str());
    InstallInterruptHandler();
    bool whole = false;
    {
        Progress progress;
        progress.SetTotal(static_cast<std::uint64_t>(size));
        ProgressBar bar(L"Вычисление хеш-функции");
        RunWithProgress(progress, bar, [&] { whole = HashFile(hash, file, progress); });
    }
    if (!whole) {
        PrintError(L"Прервано.");
        return ExitInterrupted;
    }
    if (VerifySignature(context, hash, signature, publicKey)) {
        PrintLine(L"Файл подлинный.");
        return ExitSuccess;
    }
    // A signature of other data and one made with another key are one verdict,
    // as in the verification window.
    PrintLine(L"Файл был изменен.");
    return ExitNegative;
}

const RegisterCommand reg{
    {"verify", "FILE --key KEY.key [--sig FILE.dsg]",
     "check a file against its signature (status 0: authentic, 1: changed, 3: missing "
     "signature or unusable key file)",
     RunVerify}};

} // namespace

} // namespace rovik::cli
