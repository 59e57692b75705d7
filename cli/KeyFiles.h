#pragma once

// Key files as rovik's commands read them.

#include "crypto/CryptService.h"

#include <optional>
#include <string>

namespace rovik::cli {

// The public key of a key file: a public key file as it stands; for a private
// key file the password is read from passwordFile or asked on the terminal, and
// the public half of its pair is returned (no key container is touched).
ByteBuffer PublicKeyOfKeyFile(const std::wstring& path,
                              const std::optional<std::string>& passwordFile);

} // namespace rovik::cli
