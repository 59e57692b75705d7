// crypto_tool: the Windows build's signature service on the command line, for the
// tests that check it against rovik and for the hashing benchmark under Wine.
//
//   crypto_tool CONTAINER sign FILE                       FILE.dsg with the container's pair
//   crypto_tool CONTAINER verify FILE KEY SIG             status 0 authentic, 1 changed
//   crypto_tool CONTAINER export-public OUT
//   crypto_tool CONTAINER export-private OUT PASSWORD_FILE
//   crypto_tool CONTAINER import-private IN PASSWORD_FILE
//   crypto_tool CONTAINER delete
//   crypto_tool - hash FILE                               seconds and bytes of SHA-1 hashing
//
// A password file holds one line of UTF-8; its line end is not part of the password.
// Failures print their message to stderr in UTF-8 and end with status 2.

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Unicode.h"
#include "crypto/CryptService.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace rovik;

namespace {

constexpr int StatusDone = 0;
constexpr int StatusChanged = 1;
constexpr int StatusFailed = 2;

void Print(std::FILE* out, const std::wstring& text) {
    const std::string utf8 = ToUtf8(text) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), out);
    std::fflush(out);
}

// The password of a password file, wiped by the caller.
std::wstring ReadPassword(const std::wstring& path) {
    BinaryFile file(path, FileAccess::ReadExisting);
    std::string bytes(static_cast<size_t>(file.Size64()), '\0');
    file.ReadExact(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (!bytes.empty() && bytes.back() == '\n')
        bytes.pop_back();
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    std::wstring password = FromUtf8(bytes);
    WipeMemory(bytes.data(), bytes.size());
    return password;
}

void HashWholeFile(CryptHash& hash, const std::wstring& path) {
    BinaryFile file(path, FileAccess::ReadExisting);
    HashFile(hash, file);
}

int Run(const std::vector<std::wstring>& args) {
    if (args.size() < 2)
        throw TextException(L"usage: crypto_tool CONTAINER COMMAND ARGUMENTS");
    const wchar_t* container = args[0].c_str();
    const std::wstring& command = args[1];
    auto arg = [&](size_t i) -> const std::wstring& {
        if (args.size() <= i + 2)
            throw TextException(L"crypto_tool: missing argument for " + command);
        return args[i + 2];
    };

    if (command == L"sign") {
        CryptProvider provider = CryptProvider::OpenKeyContainer(container);
        CryptHash hash(provider);
        HashWholeFile(hash, arg(0));
        WriteBlobFile(SignatureFilePath(arg(0)), SignHash(provider, hash));
    } else if (command == L"verify") {
        const ByteBuffer signature = ReadBlobFile(arg(2));
        const ByteBuffer publicKey = ReadBlobFile(arg(1));
        CryptProvider context = CryptProvider::OpenVerifyContext();
        CryptHash hash(context);
        HashWholeFile(hash, arg(0));
        const bool authentic = VerifySignature(context, hash, signature, publicKey);
        Print(stdout, authentic ? L"Файл подлинный." : L"Файл был изменен.");
        return authentic ? StatusDone : StatusChanged;
    } else if (command == L"export-public") {
        CryptProvider provider = CryptProvider::OpenKeyContainer(container);
        WriteBlobFile(arg(0), ExportPublicKey(provider));
    } else if (command == L"export-private" || command == L"import-private") {
        std::wstring password = ReadPassword(arg(1));
        struct Wipe {
            std::wstring& text;
            ~Wipe() { WipeText(text); }
        } wipe{password};
        CryptProvider provider = CryptProvider::OpenKeyContainer(container);
        if (command == L"export-private") {
            WriteBlobFile(arg(0), ExportPrivateKey(provider, password.c_str()));
        } else {
            const ByteBuffer file = ReadBlobFile(arg(0));
            ImportPrivateKey(provider, file, password.c_str());
        }
    } else if (command == L"delete") {
        CryptProvider::DeleteKeyContainer(container);
    } else if (command == L"hash") {
        const auto start = std::chrono::steady_clock::now();
        CryptProvider context = CryptProvider::OpenVerifyContext();
        CryptHash hash(context);
        BinaryFile file(arg(0), FileAccess::ReadExisting);
        HashFile(hash, file);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::printf("%.6f %lld\n", elapsed.count(), static_cast<long long>(file.Size64()));
    } else {
        throw TextException(L"crypto_tool: unknown command " + command);
    }
    return StatusDone;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        return Run(std::vector<std::wstring>(argv + 1, argv + argc));
    } catch (const Exception& e) {
        Print(stderr, e.Message());
        return StatusFailed;
    }
}
