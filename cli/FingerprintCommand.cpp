// rovik key fingerprint KEY.key: the fingerprint two people compare over the
// phone before one trusts the other's public key file.

#include "Cli.h"
#include "KeyFiles.h"

#include "base/Unicode.h"
#include "crypto/KeyFingerprint.h"

namespace rovik::cli {

namespace {

int RunFingerprint(Arguments& args) {
    const std::optional<std::string> passwordFile = args.TakeOption("--password-file");
    const std::vector<std::string> names = args.Positionals();
    if (names.size() != 1)
        throw UsageError("exactly one key file");
    const ByteBuffer publicKey = PublicKeyOfKeyFile(PathFromNative(names[0]), passwordFile);
    PrintLine(KeyFingerprint(publicKey));
    return ExitSuccess;
}

const RegisterCommand reg{{"key fingerprint", "KEY.key [--password-file F]",
                           "the SHA-256 fingerprint of a key file's public key (of its public "
                           "half for a private key file, which asks for its password)",
                           RunFingerprint}};

} // namespace

} // namespace rovik::cli
