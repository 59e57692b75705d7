#pragma once

// The exception family every reported failure travels in. Code that detects a
// failure throws; the code that started the user's action catches Exception by
// reference and shows it (window thread) or keeps its Describe text (worker).

#include <cstdarg>
#include <cstdint>
#include <string>

namespace rovik {

// A platform error code: GetLastError() on Windows, errno elsewhere.
using SystemErrorCode = std::uint32_t;

// The calling thread's last system error code.
SystemErrorCode LastSystemError();
// Sets the calling thread's last system error code (tests and wrappers use it).
void SetLastSystemError(SystemErrorCode code);
// The system's own explanation of a code, empty when the system has none.
std::wstring SystemErrorText(SystemErrorCode code);

// The program's texts are written in Russian, the language of the Windows
// program, which shows them as they stand. A tool that speaks the user's language
// (rovik under a non-Russian locale) installs a translator once at its start,
// before any thread; every message of the exception family below passes through
// it: a fixed text whole, a formatted one by its format.
using Translator = std::wstring (*)(const wchar_t* text);
void SetTranslator(Translator translator);
// The text in the run's language: the translator's, or the text as written.
std::wstring Localized(const wchar_t* text);

// printf-style formatting into a wide string; %ls is a wide string on every runtime.
std::wstring FormatText(const wchar_t* format, ...);
std::wstring FormatTextV(const wchar_t* format, va_list args);

class Exception {
public:
    virtual ~Exception() = default;

    // Replaces the content of text with the complete message.
    virtual void Describe(std::wstring& text) const = 0;

    // The complete message as a new string.
    std::wstring Message() const {
        std::wstring text;
        Describe(text);
        return text;
    }

protected:
    Exception() = default;
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
};

// A fixed text.
class TextException : public Exception {
public:
    explicit TextException(const std::wstring& message) : message_(Localized(message.c_str())) {}
    void Describe(std::wstring& text) const override { text = message_; }

private:
    std::wstring message_;
};

// A text formatted at construction from a printf-style format and its values.
class FormattedException : public Exception {
public:
    explicit FormattedException(const wchar_t* format, ...);
    void Describe(std::wstring& text) const override { text = message_; }

private:
    std::wstring message_;
};

// A failure with a system error code, captured at construction.
class ErrorException : public Exception {
public:
    SystemErrorCode Code() const { return code_; }

    // Adds the system's explanation of the stored code to the end of text:
    // nothing for code 0; "\n\n" and the system text when the system has one;
    // otherwise the unknown-code text with the code in decimal (below 0x10000)
    // or in upper-case hexadecimal.
    void AppendSystemText(std::wstring& text) const;

protected:
    ErrorException() : code_(LastSystemError()) {}
    explicit ErrorException(SystemErrorCode code) : code_(code) {}

private:
    SystemErrorCode code_;
};

// A failed call into the cryptographic provider.
class CryptException : public ErrorException {
public:
    CryptException() = default;
    explicit CryptException(SystemErrorCode code) : ErrorException(code) {}
    void Describe(std::wstring& text) const override;
};

// A failed or short transfer on the recorder's port.
class RovikException : public ErrorException {
public:
    RovikException() = default;
    explicit RovikException(SystemErrorCode code) : ErrorException(code) {}
    void Describe(std::wstring& text) const override;
};

// The kind of file operation that failed; any value above Write reads as Other.
enum class FileOperation : std::uint32_t {
    Open = 0,
    Read = 1,
    Write = 2,
    Other = 3,
};

// The text put in front of the quoted file name.
const wchar_t* FileOperationText(FileOperation operation);

// A failed or short file operation, naming the file.
class FileException : public ErrorException {
public:
    FileException(FileOperation operation, std::wstring fileName)
        : operation_(operation), fileName_(std::move(fileName)) {}
    FileException(FileOperation operation, std::wstring fileName, SystemErrorCode code)
        : ErrorException(code), operation_(operation), fileName_(std::move(fileName)) {}

    void Describe(std::wstring& text) const override;

    FileOperation Operation() const { return operation_; }
    const std::wstring& FileName() const { return fileName_; }

private:
    FileOperation operation_;
    std::wstring fileName_;
};

// A name that opens something other than a regular file: a pipe, a device, a
// socket. A FileException (Open) whose explanation says so, as no system code does.
class NotRegularFileException : public FileException {
public:
    explicit NotRegularFileException(std::wstring fileName)
        : FileException(FileOperation::Open, std::move(fileName), 0) {}
    void Describe(std::wstring& text) const override;
};

// "Это не обычный файл (канал или устройство)."
extern const wchar_t* const NotRegularFileText;

} // namespace rovik
