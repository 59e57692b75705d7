// rovik key export-public OUT | export-private OUT | import-private IN: the user's
// signature key pair in and out as key files. Passwords are asked on the terminal
// without echo, or read from --password-file F (its one line, without the line
// end), and wiped from memory after use.

#include "Cli.h"
#include "KeyFiles.h"
#include "Language.h"

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Unicode.h"
#include "crypto/CryptService.h"
#include "crypto/KeyBlob.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace rovik::cli {

namespace {

constexpr const wchar_t* PasswordPrompt = L"Пароль: ";
constexpr const wchar_t* ConfirmPrompt = L"Подтвеждение пароля: ";
constexpr const wchar_t* MismatchText =
    L"Набранные пароли не совпадают. Наберите в обоих полях один и тот же пароль.";
constexpr const wchar_t* EmptyPasswordText =
    L"Пароль не может быть пустым: без пароля закрытый ключ в файле не защищен.";
// Shown among the notices before an export password is typed. It is also printed after an export
// whose password came from a file, because that path never shows the notices.
constexpr const wchar_t* PasswordStrengthText =
    L"Файл защищен только паролем: формат файла ключа (общий с программой для Windows) "
    L"позволяет быстро перебирать пароли, поэтому выберите длинный пароль, который трудно "
    L"угадать, и храните файл так же бережно, как сам ключ.";
constexpr const wchar_t* ReplaceKeyPrompt = L"Заменить текущую пару ключей? (да/нет): ";
constexpr const char* ReplaceKeyNoTerminalText =
    "no terminal to confirm replacing your key pair on: give --force";
// A password file is one line; anything longer is no password file.
constexpr std::uint32_t MaxPasswordFileSize = 4096;

// A password that is wiped when it goes.
class Password {
public:
    // Copying is disabled so the text lives in one object and is wiped once, by this destructor.
    Password() = default;
    ~Password() { WipeText(text_); }
    Password(const Password&) = delete;
    Password& operator=(const Password&) = delete;
    std::wstring& Text() { return text_; }
    const wchar_t* CStr() const { return text_.c_str(); }
    // Compares the whole text. It is used to check the confirmation typing against the first.
    bool operator==(const Password& other) const { return text_ == other.text_; }

private:
    std::wstring text_;
};

// Bytes that are wiped when they go.
class SecretBytes {
public:
    // Wipes the whole capacity, not only the size, so bytes left past the end by pop_back are
    // cleared too.
    ~SecretBytes() { WipeMemory(bytes_.data(), bytes_.capacity()); }
    std::string& Bytes() { return bytes_; }

private:
    std::string bytes_;
};

// Removes at most one trailing "\n" and then one "\r", so "pw\n", "pw\r\n" and "pw" all give "pw".
// The remaining bytes are decoded from UTF-8 into the password.
void TakeLine(SecretBytes& raw, Password& password) {
    std::string& bytes = raw.Bytes();
    if (!bytes.empty() && bytes.back() == '\n')
        bytes.pop_back();
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    password.Text() = FromUtf8(bytes);
}

// The size is checked before anything is read: more than MaxPasswordFileSize bytes raises
// WrongFileSizeText. The raw bytes sit in SecretBytes and are wiped on return. An empty file gives
// an empty password.
void ReadPasswordFile(const std::string& name, Password& password) {
    const std::wstring path = PathFromNative(name);
    BinaryFile file(path, FileAccess::ReadExisting);
    const std::int64_t size = file.Size64();
    if (size > MaxPasswordFileSize)
        throw FormattedException(WrongFileSizeText, path.c_str());
    SecretBytes raw;
    raw.Bytes().resize(static_cast<size_t>(size));
    file.ReadExact(raw.Bytes().data(), static_cast<std::uint32_t>(size));
    TakeLine(raw, password);
}

// The controlling terminal, with echo off for as long as this lives unless
// echo is asked for (a yes-or-no question).
class SilentTerminal {
public:
    // Uses /dev/tty rather than stdin, so the question still reaches the user when stdin or stdout
    // is piped. If the terminal cannot be opened or its settings cannot be read, a UsageError with
    // noTerminalText is thrown.
    explicit SilentTerminal(const char* noTerminalText =
                                "no terminal to ask the password on: give --password-file FILE",
                            bool echo = false)
        : fd_(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY)) {
        if (fd_ < 0 || ::tcgetattr(fd_, &saved_) != 0)
            throw UsageError(noTerminalText);
        termios silent = saved_;
        if (!echo) {
            // Clearing ECHO hides the typed characters. ECHONL still echoes the final newline, so
            // later output starts on a fresh line.
            silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            silent.c_lflag |= ECHONL;
        }
        ::tcsetattr(fd_, TCSAFLUSH, &silent);
    }
    // Restores the saved settings when the object goes, including when Ask throws, so the terminal
    // does not stay silent after a failure.
    ~SilentTerminal() {
        if (fd_ >= 0) {
            ::tcsetattr(fd_, TCSAFLUSH, &saved_);
            ::close(fd_);
        }
    }
    SilentTerminal(const SilentTerminal&) = delete;
    SilentTerminal& operator=(const SilentTerminal&) = delete;

    // Writes the prompt to the terminal and reads one byte at a time until a newline or the end of
    // input. The newline is not kept, so TakeLine only has a trailing "\r" left to strip.
    void Ask(const wchar_t* prompt, Password& password) {
        const std::string text = ToUtf8(prompt);
        if (::write(fd_, text.data(), text.size()) < 0)
            throw FileException(FileOperation::Write, L"/dev/tty");
        SecretBytes raw;
        for (char c;;) {
            const ssize_t n = ::read(fd_, &c, 1);
            // A read cut short by a signal is retried while Interrupted is not set; any other
            // failed read throws a read error.
            if (n < 0 && errno == EINTR && !Interrupted.load())
                continue;
            if (n < 0)
                throw FileException(FileOperation::Read, L"/dev/tty");
            if (n == 0 || c == '\n')
                break;
            raw.Bytes().push_back(c);
        }
        // If Interrupted is set when the line ends, the answer is discarded and the run stops with
        // a TextException.
        if (Interrupted.load())
            throw TextException(L"Прервано.");
        TakeLine(raw, password);
    }

private:
    int fd_;
    termios saved_{};
};

// The password of --password-file when one was given; otherwise typed on the
// terminal after the notices, and typed a second time when confirm is set.
// false: the two typings differ (the user has been told).
bool ObtainPassword(const std::optional<std::string>& passwordFile,
                    std::initializer_list<const wchar_t*> notices, bool confirm,
                    Password& password) {
    // A password file means no notices, no terminal and no confirmation. With confirm false this
    // function returns true whenever it returns.
    if (passwordFile) {
        ReadPasswordFile(*passwordFile, password);
        return true;
    }
    // The interrupt handler is installed before the terminal is silenced, so Ctrl+C is observed
    // while echo is off.
    InstallInterruptHandler();
    SilentTerminal terminal;
    // The notices go to stderr before the prompt. Each is passed through Tr.
    for (const wchar_t* notice : notices)
        PrintError(Tr(notice));
    terminal.Ask(Tr(PasswordPrompt).c_str(), password);
    if (!confirm)
        return true;
    Password confirmation;
    terminal.Ask(Tr(ConfirmPrompt).c_str(), confirmation);
    if (password == confirmation)
        return true;
    PrintError(Tr(MismatchText));
    return false;
}

// Asks on the terminal before the key pair is replaced; --force answers yes,
// and without a terminal there is nobody to ask (UsageError).
bool ConfirmReplacingKeys(bool force) {
    // --force skips the terminal entirely, so replacing keys works where there is none.
    if (force)
        return true;
    InstallInterruptHandler();
    // Echo stays on for the answer, since a yes-or-no answer is no secret.
    SilentTerminal terminal(ReplaceKeyNoTerminalText, true);
    Password answer;
    terminal.Ask(Tr(ReplaceKeyPrompt).c_str(), answer);
    // Only these exact words count as yes. Anything else, an empty line included, declines.
    const std::wstring& text = answer.Text();
    // Either language's yes, whichever the run speaks.
    return text == L"да" || text == L"Да" || text == L"ДА" || text == L"д" || text == L"y" ||
           text == L"yes";
}

// The output file must not exist yet unless --force was given.
void CheckOutput(const std::wstring& path, bool force) {
    // Any successful stat counts as existing, whatever the path names.
    struct stat st {};
    if (!force && ::stat(PathToNative(path).c_str(), &st) == 0)
        throw FormattedException(L"%ls\nФайл уже существует (--force заменяет его).", path.c_str());
}

std::string keyFile;
std::optional<std::string> passwordFile;
bool force = false;

// "-" as OUT: the key goes to stdout for a pipe, so the message goes to stderr.
int ExportPublicToStdout() {
    // Stdout carries only the key bytes. A short write or a failed flush is reported as a write
    // error on "-". The notice goes to stderr, and quiet verbosity suppresses it.
    CryptProvider container = CryptProvider::OpenKeyContainer();
    const ByteBuffer key = ExportPublicKey(container);
    if (std::fwrite(key.Data(), 1, key.Length(), stdout) != key.Length() ||
        std::fflush(stdout) != 0)
        throw FileException(FileOperation::Write, L"-");
    if (CurrentVerbosity() != Verbosity::Quiet)
        PrintError(Tr(L"Ключ записан в стандартный вывод"));
    return ExitSuccess;
}

int RunExportPublic() {
    const std::wstring path = PathFromNative(keyFile);
    // "-" is handled before CheckOutput, so stdout is never tested as an existing file.
    if (path == L"-")
        return ExportPublicToStdout();
    CheckOutput(path, force);
    CryptProvider container = CryptProvider::OpenKeyContainer();
    WriteBlobFile(path, ExportPublicKey(container));
    PrintNotice(Tr(L"Ключ записан в файл ") + path);
    return ExitSuccess;
}

int RunExportPrivate() {
    const std::wstring path = PathFromNative(keyFile);
    // The output is checked before any password is asked, so an existing file is refused before
    // the user types anything.
    CheckOutput(path, force);
    Password password;
    if (!ObtainPassword(
            passwordFile,
            {L"Экспортируемый закрытый ключ должен быть защищен паролем.", PasswordStrengthText},
            true, password))
        return ExitFailure;
    // An empty password is refused after confirmation, and the same applies to an empty password
    // file.
    if (password.Text().empty()) {
        PrintError(Tr(EmptyPasswordText));
        return ExitFailure;
    }
    CryptProvider container = CryptProvider::OpenKeyContainer();
    // The file is written with PrivateFileMode, which the help describes as mode 600.
    WriteBlobFile(path, ExportPrivateKey(container, password.CStr()), PrivateFileMode);
    PrintNotice(Tr(L"Ключ записан в файл ") + path);
    if (passwordFile)
        PrintError(Tr(PasswordStrengthText));
    return ExitSuccess;
}

int RunImportPrivate() {
    const std::wstring path = PathFromNative(keyFile);
    // The key file is read before the question, so an unreadable file fails without asking
    // anything.
    const ByteBuffer file = ReadBlobFile(path);
    if (!ConfirmReplacingKeys(force)) {
        PrintError(Tr(L"Текущая пара ключей оставлена."));
        return ExitFailure;
    }
    Password password;
    // The result is not checked because, with confirm false, ObtainPassword returns true whenever
    // it returns.
    ObtainPassword(passwordFile,
                   {L"Экспортируемый закрытый ключ защищен паролем.",
                    L"Текущая пара ключей будет сохранена в резервной копии."},
                   false, password);
    CryptProvider container = CryptProvider::OpenKeyContainer();
    // The pair being replaced stays recoverable; a failed import keeps the
    // container as it was, which makes its copy needless.
    const std::wstring backup = BackUpKeyContainer();
    // On any failure the backup copy is removed and the exception is rethrown unchanged.
    try {
        ImportPrivateKey(container, file, password.CStr());
    } catch (...) {
        // An empty backup name means there is no copy to remove, and no notice about it is printed
        // later.
        if (!backup.empty())
            ::unlink(PathToNative(backup).c_str());
        throw;
    }
    PrintNotice(Tr(L"Закрытый ключ импортирован"));
    if (!backup.empty())
        PrintNotice(Tr(L"Прежняя пара ключей сохранена в файле ") + backup);
    return ExitSuccess;
}

// All three key commands bind the same keyFile, passwordFile and force variables.
void DefineKeyFile(CLI::App& app, const char* name, const char* help) {
    app.add_option(name, keyFile, help)->required();
}

void DefinePasswordFile(CLI::App& app) {
    AddValueOption(app, "--password-file", passwordFile, "F",
                   "the password: the first line of F (without it the password\n"
                   "is asked on the terminal, without echo)");
}

void DefineExportPublic(CLI::App& app) {
    DefineKeyFile(app, "OUT.key", "the public key file to write; - writes it to stdout");
    app.add_flag("--force", force, "replace an existing OUT.key");
}

void DefineExportPrivate(CLI::App& app) {
    DefineKeyFile(app, "OUT.key", "the private key file to write (mode 600)");
    DefinePasswordFile(app);
    app.add_flag("--force", force, "replace an existing OUT.key");
}

void DefineImportPrivate(CLI::App& app) {
    DefineKeyFile(app, "IN.key",
                  "a private key file written by export-private or the\n"
                  "Windows program");
    DefinePasswordFile(app);
    app.add_flag("--force", force, "replace the key pair without asking");
}

// Each registration gives the command words, the help summary, the define and run functions,
// examples and the exit-code table.
const RegisterCommand exportPublic{{"key export-public",
                                    "write your public key file (others check your signatures "
                                    "with it; OUT.key \"-\" writes it to stdout)",
                                    DefineExportPublic, RunExportPublic,
                                    "rovik key export-public me.key\n"
                                    "rovik key export-public - | ssh host 'cat > alice.key'",
                                    "0    the key file was written\n"
                                    "2    a wrong command line\n"
                                    "3    the key container or the file could not be used, or\n"
                                    "     OUT.key exists already (without --force)"}};
const RegisterCommand exportPrivate{
    {"key export-private", "write your key pair, protected by a password, to a file",
     DefineExportPrivate, RunExportPrivate, "rovik key export-private backup.key",
     "0    the key file was written\n"
     "2    a wrong command line, or no terminal to ask on\n"
     "3    the passwords differ or are empty, the key container\n"
     "     or the file could not be used, or OUT.key exists\n"
     "     already (without --force)"}};
const RegisterCommand importPrivate{{"key import-private",
                                     "replace your key pair with the one of a private key file "
                                     "(asks first unless --force; the old pair is kept in a dated "
                                     "backup file)",
                                     DefineImportPrivate, RunImportPrivate,
                                     "rovik key import-private backup.key",
                                     "0    the key pair was replaced (the old one is backed up)\n"
                                     "2    a wrong command line, or no terminal to ask on\n"
                                     "3    declined, a wrong password or an unusable key file\n"
                                     "130  interrupted by Ctrl+C"}};

} // namespace

// A file whose header cannot be read, or whose type is not PrivateKeyBlobType, is returned
// unchanged as a public key. Only a private key file asks for a password. The public half is
// derived in a verify context, so the user's key container is never opened.
ByteBuffer PublicKeyOfKeyFile(const std::wstring& path,
                              const std::optional<std::string>& passwordFile) {
    ByteBuffer file = ReadBlobFile(path);
    keyblob::RsaBlobHeader header;
    if (!keyblob::ReadHeader(file, header) || header.type != keyblob::PrivateKeyBlobType)
        return file;
    Password password;
    ObtainPassword(passwordFile, {L"Закрытый ключ защищен паролем."}, false, password);
    CryptProvider context = CryptProvider::OpenVerifyContext();
    return PublicKeyOfPrivateKeyFile(context, file, password.CStr());
}

} // namespace rovik::cli
