#pragma once

// rovik speaks one language per run: Russian under a Russian locale, English
// otherwise (C, POSIX and every other language). Its texts, like the core's, are
// written in Russian, as the Windows program shows them; po/en.po holds their
// English, compiled at build time into rovik.mo. The help is the other way
// round (see HelpText). The catalog is looked up in
// TEXTDOMAINDIR when that is set (the build tree's locale folder, for tests and
// an uninstalled rovik), else in the installed locale folder.

#include <string>
#include <vector>

namespace rovik::cli {

// Sets the C library's locale from the environment (numbers stay in the C
// form), picks the language, and routes rovik's, the core's and the system's
// texts through it. First thing in main, before any thread.
void SetUpLanguage();

bool SpeaksRussian();

// A text in the run's language; the Russian text itself when the catalog lacks it.
std::wstring Tr(const wchar_t* russian);
inline std::wstring Tr(const std::wstring& russian) {
    return Tr(russian.c_str());
}

// rovik's own help and usage texts are written in English, as a command-line
// tool's are; po/help/ru.po gives their Russian (catalog rovik-help). The
// English text itself outside Russian, or when the catalog lacks it.
std::string HelpText(const std::string& english);
// The same with %1, %2, ... replaced by values after the translation, which may
// put them in another order.
std::string HelpText(const std::string& english, const std::vector<std::string>& values);

} // namespace rovik::cli
