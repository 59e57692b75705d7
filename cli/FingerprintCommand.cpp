// rovik key fingerprint KEY.key: the fingerprint two people compare over the
// phone before one trusts the other's public key file.

#include "Cli.h"
#include "KeyFiles.h"

#include "base/Unicode.h"
#include "crypto/KeyFingerprint.h"

#include <CLI/CLI.hpp>

namespace rovik::cli {

namespace {

std::string keyFile;
std::optional<std::string> passwordFile;

int RunFingerprint() {
    const ByteBuffer publicKey = PublicKeyOfKeyFile(PathFromNative(keyFile), passwordFile);
    PrintLine(KeyFingerprint(publicKey));
    return ExitSuccess;
}

void Define(CLI::App& app) {
    app.add_option("KEY.key", keyFile, "a public or private key file")->required();
    AddValueOption(app, "--password-file", passwordFile, "F",
                   "a private key file's password: the first line of F\n"
                   "(without it the password is asked on the terminal)");
}

const RegisterCommand reg{{"key fingerprint",
                           "the SHA-256 fingerprint of a key file's public key (of its public "
                           "half for a private key file, which asks for its password)",
                           Define, RunFingerprint, "rovik key fingerprint alice.key"}};

} // namespace

} // namespace rovik::cli
