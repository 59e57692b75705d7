// rovik verify --key KEY.key FILE... [--sig FILE.dsg] [--json]: checks files
// against their detached signatures and the signer's public key file.

#include "Cli.h"
#include "Json.h"
#include "Language.h"

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Unicode.h"
#include "crypto/CryptService.h"
#include "crypto/KeyBlob.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace rovik::cli {

namespace {

constexpr const wchar_t* AuthenticText = L"Файл подлинный.";
constexpr const wchar_t* ChangedText = L"Файл был изменен.";

// The same check and text as the verification window's fields.
std::wstring ExistingFile(const std::string& name) {
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0)
        throw FormattedException(L"%ls\nНеправильное имя файла или файл не существует.",
                                 PathFromNative(name).c_str());
    return PathFromNative(name);
}

enum class Verdict { Authentic, Changed, Unsigned, Unreadable, Interrupted };

struct Outcome {
    Verdict verdict;
    std::wstring reason; // why a file could not be checked
};

// One file against its signature file: a failure to read either is the file's
// outcome, not the end of the batch.
Outcome CheckFile(const std::string& name, const std::string& signatureName,
                  const ByteBuffer& publicKey) {
    const std::wstring path = ExistingFile(name);
    BinaryFile file(path, FileAccess::ReadExisting);
    struct stat st {};
    if (::stat(signatureName.c_str(), &st) != 0)
        return {Verdict::Unsigned,
                FormattedException(L"%ls\nНеправильное имя файла или файл не существует.",
                                   PathFromNative(signatureName).c_str())
                    .Message()};
    const ByteBuffer signature = ReadBlobFile(PathFromNative(signatureName));
    CryptProvider context = CryptProvider::OpenVerifyContext();
    CryptHash hash(context);
    const std::int64_t size = file.Size64();
    if (size <= 0)
        throw FormattedException(WrongFileSizeText, path.c_str());
    bool whole = false;
    {
        Progress progress;
        progress.SetTotal(static_cast<std::uint64_t>(size));
        ProgressBar bar(Tr(L"Вычисление хеш-функции"));
        RunWithProgress(progress, bar, [&] { whole = HashFile(hash, file, progress); });
    }
    if (!whole)
        return {Verdict::Interrupted, {}};
    // A signature of other data and one made with another key are one verdict,
    // as in the verification window.
    return {VerifySignature(context, hash, signature, publicKey) ? Verdict::Authentic
                                                                 : Verdict::Changed,
            {}};
}

const char* VerdictWord(Verdict verdict) {
    switch (verdict) {
    case Verdict::Authentic:
        return "authentic";
    case Verdict::Changed:
        return "changed";
    case Verdict::Unsigned:
        return "unsigned";
    default:
        return "unreadable";
    }
}

std::wstring VerdictText(const Outcome& outcome) {
    switch (outcome.verdict) {
    case Verdict::Authentic:
        return Tr(AuthenticText);
    case Verdict::Changed:
        return Tr(ChangedText);
    case Verdict::Unsigned:
        return Tr(L"Нет файла подписи.");
    default:
        return Tr(L"Файл не удалось прочитать.");
    }
}

// A message on one line, without its first line when that names the file itself
// (the batch's line names it already).
std::wstring Reason(const std::wstring& text, const std::wstring& path) {
    std::wstring line =
        text.substr(0, text.find(L'\n')) == path ? text.substr(path.size() + 1) : text;
    for (std::size_t end; (end = line.find(L'\n')) != std::wstring::npos;)
        line.replace(end, 1, L": ");
    return line;
}

// One file as before: the verdict alone, and a missing signature as a failure.
int VerifyOne(const std::string& name, const std::optional<std::string>& sig,
              const ByteBuffer& publicKey) {
    const Outcome outcome = CheckFile(name, sig ? *sig : name + ".dsg", publicKey);
    switch (outcome.verdict) {
    case Verdict::Authentic:
        PrintNotice(Tr(AuthenticText));
        return ExitSuccess;
    case Verdict::Changed:
        PrintNotice(Tr(ChangedText));
        return ExitNegative;
    case Verdict::Interrupted:
        PrintError(Tr(L"Прервано."));
        return ExitInterrupted;
    default:
        PrintError(outcome.reason);
        return ExitFailure;
    }
}

// Status: 0 when every file is authentic; 3 when any could not be checked;
// otherwise 1 (some changed).
int VerifyMany(const std::vector<std::string>& names, const ByteBuffer& publicKey, bool json) {
    bool changed = false, failed = false;
    for (const std::string& name : names) {
        Outcome outcome{Verdict::Unreadable, {}};
        try {
            outcome = CheckFile(name, name + ".dsg", publicKey);
        } catch (const Exception& e) {
            outcome.reason = e.Message();
        }
        if (outcome.verdict == Verdict::Interrupted) {
            PrintError(Tr(L"Прервано."));
            return ExitInterrupted;
        }
        changed = changed || outcome.verdict == Verdict::Changed;
        failed = failed || outcome.verdict == Verdict::Unsigned ||
                 outcome.verdict == Verdict::Unreadable;
        const std::wstring path = PathFromNative(name);
        if (json) {
            JsonObject record("verify");
            record.Add("file", path).Add("verdict", VerdictWord(outcome.verdict));
            if (!outcome.reason.empty())
                record.Add("reason", Reason(outcome.reason, path));
            PrintJsonLine(record);
        } else {
            std::wstring line = path + L": " + VerdictText(outcome);
            if (!outcome.reason.empty() && outcome.verdict != Verdict::Unsigned)
                line += L" " + Reason(outcome.reason, path);
            // Under -q the verdicts go unsaid, but a file that could not be checked does not.
            const bool failure =
                outcome.verdict == Verdict::Unsigned || outcome.verdict == Verdict::Unreadable;
            if (failure && CurrentVerbosity() == Verbosity::Quiet)
                PrintError(line);
            else
                PrintNotice(line);
        }
    }
    return failed ? ExitFailure : changed ? ExitNegative : ExitSuccess;
}

std::string key;
std::optional<std::string> sig;
std::vector<std::string> names;
bool json = false;

int RunVerify() {
    RefuseStdin(names);
    if (sig && names.size() != 1)
        throw UsageError("--sig goes with exactly one FILE");

    const ByteBuffer publicKey = ReadBlobFile(ExistingFile(key));
    if (!keyblob::IsPublicKey(publicKey))
        throw TextException(keyblob::PublicKeyFileText);
    InstallInterruptHandler();
    if (names.size() == 1 && !json)
        return VerifyOne(names[0], sig, publicKey);
    return VerifyMany(names, publicKey, json);
}

void Define(CLI::App& app) {
    app.add_option("--key", key, "the signer's public key file")->required()->type_name("KEY.key");
    app.add_option("FILE", names, "the files to check, each against FILE.dsg")->required();
    AddValueOption(app, "--sig", sig, "FILE.dsg", "the signature file of a single FILE");
    app.add_flag("--json", json, "one JSON object per file: file, verdict and reason");
}

const RegisterCommand reg{
    {"verify",
     "check files against their signatures FILE.dsg; with several files (or --json) one line "
     "per file: authentic, changed, unsigned or unreadable (status 0: all authentic, 1: some "
     "changed, 3: a missing signature, an unreadable file or an unusable key file)",
     Define, RunVerify,
     "rovik verify --key alice.key rec.wav\nrovik verify --key alice.key *.wav --json",
     "0    every file is authentic\n"
     "1    a file was changed (or signed with another key)\n"
     "2    a wrong command line\n"
     "3    a missing signature, an unreadable file or an unusable key file\n"
     "130  interrupted by Ctrl+C"}};

} // namespace

} // namespace rovik::cli
