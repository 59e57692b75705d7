#include "crypto/Digest.h"

#include "crypto/KeyFingerprint.h"

#include "support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <string>

using namespace rovik;

namespace {

template <class Hash> std::wstring Digest(const std::string& data, std::size_t piece) {
    Hash hash;
    for (std::size_t at = 0; at < data.size(); at += piece)
        hash.Update(data.data() + at, std::min(piece, data.size() - at));
    const auto digest = hash.Finish();
    return HexText(digest.data(), digest.size());
}

// The published test vectors, fed whole and in pieces that straddle the 64-byte
// blocks and the 56-byte padding limit.
TEST(Digest, KnownVectorsInAnyPieces) {
    struct Case {
        std::string data;
        const wchar_t* sha1;
        const wchar_t* sha256;
    };
    const Case cases[] = {
        {"", L"da39a3ee5e6b4b0d3255bfef95601890afd80709",
         L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", L"a9993e364706816aba3e25717850c26c9cd0d89d",
         L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         L"84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         L"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), L"34aa973cd4c4daa4f61eeb2bdbad27316534016f",
         L"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases)
        for (std::size_t piece : {std::size_t{1}, std::size_t{55}, std::size_t{63}, std::size_t{64},
                                  std::size_t{1000}, std::size_t{1} << 20}) {
            EXPECT_EQ(Digest<Sha1>(c.data, piece), c.sha1) << c.data.size() << " by " << piece;
            EXPECT_EQ(Digest<Sha256>(c.data, piece), c.sha256) << c.data.size() << " by " << piece;
        }
}

TEST(KeyFingerprint, RefusesWhatIsNoPublicKey) {
    ByteBuffer text(300);
    std::fill(text.Data(), text.Data() + text.Length(), std::uint8_t{'z'});
    EXPECT_EQ(rovik::test::ThrownMessage([&] { KeyFingerprint(text); }),
              L"Ошибка. Возможно, файл открытого ключа поврежден.");
}

} // namespace
