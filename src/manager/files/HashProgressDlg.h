#pragma once

// Hashing one whole file on a worker thread, with the window "Вычисление
// хеш-функции" shown only when the work lasts a while.

#include <windows.h>

#include <string>

namespace rovik {

class CryptHash;

// What the hash is for. A signature must match the file as it stays: a file that
// moves while it is read (a recording still being written) is refused, since its
// hash would match neither version. A check reads the file as it is.
enum class HashPurpose { Checking, Signing };

// Feeds the whole file at path into hash. A file of 0 bytes throws
// FormattedException before anything starts. A read failure, and for Signing a
// file that changed meanwhile, is shown to the user here. true: the whole file
// went into the hash; false: the user cancelled or the hashing failed (hash is
// then of no use).
bool HashFileWithProgress(HWND owner, CryptHash& hash, const std::wstring& path,
                          HashPurpose purpose);

} // namespace rovik
