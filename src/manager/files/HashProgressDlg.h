#pragma once

// Hashing one whole file on a worker thread, with the window "Вычисление
// хеш-функции" shown only when the work lasts a while.

#include <windows.h>

#include <string>

namespace rovik {

class CryptHash;

// Feeds the whole file at path into hash. A file of 0 bytes throws
// FormattedException before anything starts. A read failure is shown to the
// user here. true: the whole file went into the hash; false: the user
// cancelled or the hashing failed (hash is then of no use).
bool HashFileWithProgress(HWND owner, CryptHash& hash, const std::wstring& path);

} // namespace rovik
