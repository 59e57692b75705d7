#include "base/Errors.h"

#include <cstdarg>
#include <cwchar>
#include <iterator>
#include <vector>

namespace rovik {

namespace {

constexpr const wchar_t* CryptText = L"Ошибка при обращении к функциям поставщика услуг шифрования";
constexpr const wchar_t* DeviceText = L"Ошибка при обращении к устройству";
constexpr const wchar_t* UnknownCodeText = L"Неизвестная ошибка. Системный код ошибки";
// Codes below this are shown in decimal, others in hexadecimal.
constexpr SystemErrorCode DecimalCodeLimit = 0x10000;
// Formatting never grows a message past this many characters.
constexpr size_t MaxFormattedLength = 1 << 20;

// The length of the text written, or -1 when it does not fit the capacity.
int FormatInto(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int written = std::vswprintf(buffer, capacity, format, copy);
    va_end(copy);
    return written >= 0 && static_cast<size_t>(written) < capacity ? written : -1;
}

Translator CurrentTranslator = nullptr;

} // namespace

void SetTranslator(Translator translator) {
    CurrentTranslator = translator;
}

std::wstring Localized(const wchar_t* text) {
    return CurrentTranslator != nullptr ? CurrentTranslator(text) : std::wstring(text);
}

std::wstring FormatTextV(const wchar_t* format, va_list args) {
    // Nearly every text fits the stack buffer; the heap is only for the long ones,
    // which keeps the thousands of column texts of a folder cheap.
    wchar_t first[256];
    if (const int written = FormatInto(first, std::size(first), format, args); written >= 0)
        return std::wstring(first, static_cast<size_t>(written));
    std::vector<wchar_t> buffer(std::size(first) * 4);
    for (;;) {
        if (const int written = FormatInto(buffer.data(), buffer.size(), format, args);
            written >= 0)
            return std::wstring(buffer.data(), static_cast<size_t>(written));
        if (buffer.size() >= MaxFormattedLength)
            return std::wstring(buffer.data());
        buffer.assign(buffer.size() * 4, L'\0');
    }
}

std::wstring FormatText(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = FormatTextV(format, args);
    va_end(args);
    return text;
}

FormattedException::FormattedException(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    // The format itself is translated before the arguments are substituted, so a translation must
    // keep the same conversions, in the same order, as the text it replaces.
    message_ = FormatTextV(Localized(format).c_str(), args);
    va_end(args);
}

void ErrorException::AppendSystemText(std::wstring& text) const {
    // A code of 0 adds nothing, so the message stays as it is.
    if (code_ == 0)
        return;
    const std::wstring system = SystemErrorText(code_);
    if (!system.empty()) {
        text += L"\n\n";
        text += system;
    } else if (code_ < DecimalCodeLimit) {
        text += FormatText(L"\n\n%ls: %u", Localized(UnknownCodeText).c_str(), code_);
    } else {
        text += FormatText(L"\n\n%ls: 0x%0X", Localized(UnknownCodeText).c_str(), code_);
    }
}

void CryptException::Describe(std::wstring& text) const {
    text = Localized(CryptText);
    AppendSystemText(text);
}

void RovikException::Describe(std::wstring& text) const {
    text = Localized(DeviceText);
    AppendSystemText(text);
}

// Open, Read and Write have their own texts; every other operation gets the general one.
const wchar_t* FileOperationText(FileOperation operation) {
    switch (operation) {
    case FileOperation::Open:
        return L"Ошибка открытия файла";
    case FileOperation::Read:
        return L"Ошибка чтения файла";
    case FileOperation::Write:
        return L"Ошибка записи файла";
    default:
        return L"Ошибка при работе с файлом";
    }
}

void FileException::Describe(std::wstring& text) const {
    // The operation's text, a space, then the file name in quotes, followed by any system text
    // after a blank line.
    text = FormatText(L"%ls \"%ls\"", Localized(FileOperationText(operation_)).c_str(),
                      fileName_.c_str());
    AppendSystemText(text);
}

const wchar_t* const NotRegularFileText = L"Это не обычный файл (канал или устройство).";

void NotRegularFileException::Describe(std::wstring& text) const {
    // The note comes last, after the base text and its system text, again after a blank line.
    FileException::Describe(text);
    text += L"\n\n";
    text += Localized(NotRegularFileText);
}

} // namespace rovik
