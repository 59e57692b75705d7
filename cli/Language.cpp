#include "Language.h"

#include "base/Errors.h"
#include "base/TextFormat.h"
#include "base/Unicode.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <libintl.h>

namespace rovik::cli {

namespace {

constexpr const char* Domain = "rovik";
constexpr const char* HelpDomain = "rovik-help";
bool Russian = false;

bool IsCLocale(const char* name) {
    return name == nullptr || *name == '\0' || std::strcmp(name, "POSIX") == 0 ||
           std::strcmp(name, "C") == 0 || std::strncmp(name, "C.", 2) == 0;
}

const char* NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// As gettext reads the environment: the messages' locale by LC_ALL, LC_MESSAGES,
// LANG; under a real locale LANGUAGE's list first, where it names Russian or
// English before any other language with a catalog of ours (there is none).
// Whether the named locale is installed does not matter: the texts need none.
bool RussianRequested() {
    const char* locale = NonEmptyVariable("LC_ALL");
    if (locale == nullptr)
        locale = NonEmptyVariable("LC_MESSAGES");
    if (locale == nullptr)
        locale = NonEmptyVariable("LANG");
    if (IsCLocale(locale))
        return false;
    if (const char* list = NonEmptyVariable("LANGUAGE")) {
        for (const char* entry = list; *entry != '\0';) {
            if (std::strncmp(entry, "ru", 2) == 0)
                return true;
            if (std::strncmp(entry, "en", 2) == 0)
                return false;
            const char* colon = std::strchr(entry, ':');
            if (colon == nullptr)
                break;
            entry = colon + 1;
        }
    }
    return std::strncmp(locale, "ru", 2) == 0;
}

std::wstring TranslateCoreText(const wchar_t* text) {
    return Tr(text);
}

} // namespace

void SetUpLanguage() {
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    Russian = RussianRequested();
    // A locale that is named but not installed leaves the C locale, under which
    // gettext translates nothing and the system's texts lose their letters;
    // C.UTF-8 is always there and lets LANGUAGE choose the catalogs.
    if (IsCLocale(std::setlocale(LC_CTYPE, nullptr)))
        std::setlocale(LC_CTYPE, "C.UTF-8");
    if (IsCLocale(std::setlocale(LC_MESSAGES, nullptr)))
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    // One language for rovik's texts and the system's (strerror's catalog).
    ::setenv("LANGUAGE", Russian ? "ru" : "en", 1);
    const char* folder = NonEmptyVariable("TEXTDOMAINDIR");
    for (const char* domain : {Domain, HelpDomain}) {
        ::bindtextdomain(domain, folder != nullptr ? folder : ROVIK_LOCALE_DIR);
        ::bind_textdomain_codeset(domain, "UTF-8");
    }
    if (!Russian)
        SetTranslator(TranslateCoreText);
    // The C library's "12/13/26" reads wrongly in both languages.
    SetFallbackDateFormat(Russian ? L"%d.%m.%Y" : L"%Y-%m-%d");
}

bool SpeaksRussian() {
    return Russian;
}

std::wstring Tr(const wchar_t* russian) {
    // An empty key would fetch the catalog's header.
    if (Russian || *russian == L'\0')
        return russian;
    const std::string key = ToUtf8(russian);
    const char* translated = ::dgettext(Domain, key.c_str());
    return translated == key.c_str() ? std::wstring(russian) : FromUtf8(translated);
}

std::string HelpText(const std::string& english) {
    if (!Russian || english.empty())
        return english;
    return ::dgettext(HelpDomain, english.c_str());
}

std::string HelpText(const std::string& english, const std::vector<std::string>& values) {
    std::string text = HelpText(english);
    for (std::size_t i = values.size(); i-- > 0;) {
        const std::string mark = "%" + std::to_string(i + 1);
        for (std::size_t at = 0; (at = text.find(mark, at)) != std::string::npos;
             at += values[i].size())
            text.replace(at, mark.size(), values[i]);
    }
    return text;
}

} // namespace rovik::cli
