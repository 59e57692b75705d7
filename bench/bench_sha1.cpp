// SHA-1 of a file through the signature service, read in the blocks that signing
// and verification use. Prints the seconds spent and the bytes hashed.
//
//   bench_sha1 FILE

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Unicode.h"
#include "crypto/CryptService.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_sha1 FILE\n");
        return 2;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        rovik::CryptProvider context = rovik::CryptProvider::OpenVerifyContext();
        rovik::CryptHash hash(context);
        rovik::BinaryFile file(rovik::FromUtf8(argv[1]), rovik::FileAccess::ReadExisting);
        rovik::HashFile(hash, file);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::printf("%.6f %lld\n", elapsed.count(), static_cast<long long>(file.Size64()));
        return 0;
    } catch (const rovik::Exception& e) {
        std::fprintf(stderr, "%s\n", rovik::ToUtf8(e.Message()).c_str());
        return 1;
    }
}
