/*
 * Tests for the exception types' messages. A message is built from a fixed operation text and an
 * optional quoted file name. When the code is nonzero, it is followed by a blank line and the
 * system's text, or by a numeric fallback for codes the system has no text for. The tests also
 * check when the code is captured and that every type is caught through Exception.
 */
#include "base/Errors.h"

#include <gtest/gtest.h>

using namespace rovik;

namespace {

// The fallback prefix; the code follows it after a colon.
const std::wstring UnknownCode = L"Неизвестная ошибка. Системный код ошибки";

TEST(Errors, DeviceFailureWithoutCodeIsTheBareText) {
    // Clearing the last error gives the default-built exceptions code 0, so nothing is appended to
    // their text.
    SetLastSystemError(0);
    EXPECT_EQ(RovikException().Message(), L"Ошибка при обращении к устройству");
    EXPECT_EQ(CryptException(0).Message(),
              L"Ошибка при обращении к функциям поставщика услуг шифрования");
}

TEST(Errors, CodesUnknownToTheSystemAreShownAsNumbers) {
    struct Case {
        SystemErrorCode code;
        std::wstring tail;
    };
    // Codes up to 0xFFFF are shown in decimal (1234 + 0x8000 = 34002); larger ones as upper-case
    // hexadecimal with 0x.
    const Case cases[] = {
        {1234u + 0x8000u, L"\n\n" + UnknownCode + L": 34002"},
        {0xFFFF, L"\n\n" + UnknownCode + L": 65535"},
        {0x10000, L"\n\n" + UnknownCode + L": 0x10000"},
        {0xDEADBEEF, L"\n\n" + UnknownCode + L": 0xDEADBEEF"},
    };
    for (const auto& c : cases) {
        // Guards the premise: if the system had a text for the code, the fallback would not
        // appear.
        ASSERT_TRUE(SystemErrorText(c.code).empty()) << c.code;
        EXPECT_EQ(RovikException(c.code).Message(), L"Ошибка при обращении к устройству" + c.tail)
            << c.code;
    }
}

TEST(Errors, ErrorExceptionCapturesTheLastErrorAtConstruction) {
    // The code is read when the exception is built; a later change of the last error does not
    // reach it.
    SetLastSystemError(0xFFFF);
    const RovikException e;
    SetLastSystemError(0);
    EXPECT_EQ(e.Code(), 0xFFFFu);
}

TEST(Errors, KnownCodesCarryTheSystemText) {
#if defined(_WIN32)
    const SystemErrorCode code = 2; // ERROR_FILE_NOT_FOUND
#else
    const SystemErrorCode code = 2; // ENOENT
#endif
    // The expected message is built from whatever text the system returns, so the check holds in
    // any system language.
    const std::wstring system = SystemErrorText(code);
    ASSERT_FALSE(system.empty());
    EXPECT_EQ(FileException(FileOperation::Open, L"a.wav", code).Message(),
              L"Ошибка открытия файла \"a.wav\"\n\n" + system);
}

TEST(Errors, FileOperationTexts) {
    struct Case {
        std::uint32_t operation;
        const wchar_t* text;
    };
    // Operation 7, beyond the named ones, gets the same general text as 3. With code 0, nothing
    // follows the quoted name.
    const Case cases[] = {
        {0, L"Ошибка открытия файла"},      {1, L"Ошибка чтения файла"},
        {2, L"Ошибка записи файла"},        {3, L"Ошибка при работе с файлом"},
        {7, L"Ошибка при работе с файлом"},
    };
    for (const auto& c : cases) {
        const FileException e(static_cast<FileOperation>(c.operation), L"x.dsg", 0);
        EXPECT_EQ(e.Message(), std::wstring(c.text) + L" \"x.dsg\"") << c.operation;
    }
}

TEST(Errors, TextsNeverAddASystemText) {
    // A nonzero last error shows that text-only exceptions never pick one up.
    SetLastSystemError(2);
    EXPECT_EQ(TextException(L"Неверный пароль").Message(), L"Неверный пароль");
    EXPECT_EQ(FormattedException(L"%ls\nНеправильный формат файла.", L"fw.bin").Message(),
              L"fw.bin\nНеправильный формат файла.");
    EXPECT_EQ(FormattedException(L"%u из %u", 3u, 10u).Message(), L"3 из 10");
}

TEST(Errors, DescribeReplacesTheCallersText) {
    std::wstring text = L"old content";
    // Describe overwrites the caller's string rather than appending to it.
    TextException(L"new").Describe(text);
    EXPECT_EQ(text, L"new");
}

TEST(Errors, ExceptionsAreCaughtThroughTheRoot) {
    try {
        throw FileException(FileOperation::Write, L"out.mp3", 0);
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), L"Ошибка записи файла \"out.mp3\"");
        return;
    }
    // Reached only if the throw was not caught through the base type.
    FAIL();
}

TEST(Errors, FormatTextGrowsForLongTexts) {
    // A 5002-character result must come back whole.
    const std::wstring long_name(5000, L'я');
    EXPECT_EQ(FormatText(L"<%ls>", long_name.c_str()), L"<" + long_name + L">");
}

} // namespace
