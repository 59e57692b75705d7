/*
 * Tests RingUnrollJob, which turns a ring recording (an 80-byte header, then an audio area written
 * round from a stored ring start) into a WAV file with its audio in time order, and can also write
 * a ".dsg" signature beside it. Each test builds a source with the fixture's BuildRecording in a
 * TempDir, runs Work with a fresh Progress, then checks Result, the Progress counters or error
 * text, and which files exist afterwards. Signing is watched through the signer factory:
 * RecordingSigner captures every hashed byte, and one test verifies a real signature made with a
 * key container.
 */
#include "recordings/RingUnrollJob.h"

#include "RecordingFixture.h"
#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Unicode.h"
#include "recordings/WaveFileInfo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace rovik {
namespace {

using fixture::BuildRecording;
using fixture::MakeMetadata;
using fixture::RecordingRecipe;
using test::TempDir;

// A ring recording of 1 000 audio bytes.
RecordingRecipe RingRecipe(std::uint16_t channels, std::uint32_t ringStart) {
    RecordingRecipe recipe;
    recipe.channels = channels;
    // Frames of 16-bit samples: 1000 / 2 = 500 mono frames or 1000 / 4 = 250 stereo frames, so the
    // audio area is 1000 bytes for either channel count, and the file is 1080 bytes with its
    // header.
    recipe.frames = 1000 / (2 * channels);
    recipe.pattern = fixture::AudioPattern::Counter;
    recipe.metadata = MakeMetadata(2024, 3, 5, 14, 7, 8, 77, 0, 1, 1);
    // The ring start is a file offset: audio from it to the file's end is the older part and comes
    // first, and audio from the header's end up to it is the newer part.
    recipe.ringStart = ringStart;
    return recipe;
}

// What the unrolled file must hold, from the source's bytes.
std::string ExpectedOutput(const std::string& source, std::uint32_t fieldOffset,
                           std::uint32_t ringStart, std::uint32_t blockAlign) {
    // The output is built from the source's own bytes: the header with its 4-byte ring-start field
    // zeroed, then the older part cut down to whole blocks, then the newer part.
    std::string header = source.substr(0, RingHeaderSize);
    header.replace(fieldOffset, 4, 4, '\0');
    const std::size_t size = source.size();
    // E.g. stereo with ringStart 582: (1080 - 582) / 4 * 4 = 496, so 2 bytes of the older part are
    // dropped; mono with ringStart 580 keeps all 500.
    const std::size_t tail = (size - ringStart) / blockAlign * blockAlign;
    return header + source.substr(ringStart, tail) +
           source.substr(RingHeaderSize, ringStart - RingHeaderSize);
}

// Records what it is fed; signs with a fixed text.
class RecordingSigner : public UnrollSigner {
public:
    // Keeps a reference to the caller's string, which must outlive the signer; each HashData call
    // appends, so the string ends up holding every hashed byte in order.
    explicit RecordingSigner(std::string& fed) : fed_(fed) {}
    void HashData(const std::uint8_t* bytes, std::uint32_t count) override {
        fed_.append(reinterpret_cast<const char*>(bytes), count);
    }
    // Always returns the 3 bytes "sig", which the signing test expects to be the whole .dsg file.
    ByteBuffer SignHash() override {
        ByteBuffer signature(3);
        signature.Data()[0] = 's';
        signature.Data()[1] = 'i';
        signature.Data()[2] = 'g';
        return signature;
    }

private:
    std::string& fed_;
};

TEST(UnrollRingFile, PutsTheAudioInTimeOrder) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint32_t ringStart;
        std::uint32_t formatChunkSize;
        std::ptrdiff_t shorterBy;
    };
    // Only the stereo case loses bytes: 1080 - 582 = 498 is not a multiple of the 4-byte frame.
    // With ring start 1080 the older part is empty and the output is the header plus the newer
    // part.
    const Case cases[] = {
        {"middle, 2-byte frames", 1, 580, 16, 0},
        {"middle, 4-byte frames: the older part is cut to whole frames", 2, 582, 16, 2},
        {"ring start at the area's start", 1, 80, 16, 0},
        {"ring start at the end of the file", 1, 1080, 16, 0},
        {"18-byte format chunk", 1, 580, 18, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRecipe recipe = RingRecipe(c.channels, c.ringStart);
        recipe.formatChunkSize = c.formatChunkSize;
        const std::string source = BuildRecording(recipe);
        ASSERT_EQ(source.size(), 1080u);
        const auto sourcePath = dir.WriteFile(L"ring.rng", source);
        const auto outPath = dir.File(L"out.wav");

        Progress progress;

        // The third argument is false, so no signature is made.
        RingUnrollJob job(sourcePath, outPath, false);
        job.Work(progress);
        ASSERT_EQ(job.Result(), RingUnrollJob::Outcome::Succeeded) << progress.ErrorText().size();
        // The ring-start field lies two bytes further on when the format chunk is 18 bytes instead
        // of 16.
        const std::uint32_t field = c.formatChunkSize == 16 ? 52 : 54;
        const std::string out = TempDir::ReadAll(outPath);
        EXPECT_EQ(out, ExpectedOutput(source, field, c.ringStart, 2 * c.channels));
        EXPECT_EQ(static_cast<std::ptrdiff_t>(source.size() - out.size()), c.shorterBy);
        EXPECT_EQ(TempDir::ReadAll(sourcePath), source);
        // Total counts the whole source, while Done counts only the audio bytes written, e.g. 998
        // in the stereo case that drops 2 bytes.
        EXPECT_EQ(progress.Total(), source.size());
        EXPECT_EQ(progress.Done(), out.size() - RingHeaderSize);
        if (c.shorterBy == 0) {
            // Whole frames everywhere: exactly the recording in time order.
            EXPECT_EQ(out.substr(RingHeaderSize), fixture::AudioBytes(recipe));
            EXPECT_EQ(WaveFileInfo::Read(outPath).dataLength, 1000u);
        }
    }
}

TEST(UnrollRingFile, CorruptSourcesCreateNothing) {
    struct Case {
        const char* name;
        std::function<void(std::string&)> spoil;
    };
    // Builds a spoiler that stores a ring start at offset 52, the field's place with the 16-byte
    // format chunk these sources have.
    const auto setField = [](std::uint32_t ringStart) {
        return [ringStart](std::string& b) {
            StoreLe32(reinterpret_cast<std::uint8_t*>(b.data()) + 52, StoredRingStart(ringStart));
        };
    };
    // Ring starts 78 and 1082 lie before the audio area's start and past the 1080-byte file; the
    // other cases each spoil one header field.
    const Case cases[] = {
        {"ring start 78", setField(78)},
        {"ring start past the end", setField(1082)},
        {"header shorter than 80 bytes", [](std::string& b) { b.resize(79); }},
        {"no data mark", [](std::string& b) { b[72] = 'D'; }},
        {"no WAVE mark", [](std::string& b) { b[8] = 'w'; }},
        {"metadata at neither place", [](std::string& b) { b[36] = 'x'; }},
        {"block size 0", [](std::string& b) { b[32] = b[33] = 0; }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = BuildRecording(RingRecipe(1, 580));
        c.spoil(source);
        const auto sourcePath = dir.WriteFile(L"bad.rng", source);
        Progress progress;
        // Signing is on, so the checks below also show that no signature is left.
        RingUnrollJob job(sourcePath, dir.File(L"out.wav"), true);
        job.Work(progress);
        EXPECT_EQ(job.Result(), RingUnrollJob::Outcome::Failed);
        EXPECT_EQ(progress.ErrorText(), CorruptRingSourceText);
        EXPECT_FALSE(FileExists(dir.File(L"out.wav")));
        EXPECT_FALSE(FileExists(dir.File(L"out.wav.dsg")));
    }
}

TEST(UnrollRingFile, SignerSeesExactlyTheWrittenBytes) {
    TempDir dir;
    // Stereo with ring start 582, the layout that drops 2 bytes, so the hash has to follow what is
    // written rather than what is read.
    const auto sourcePath = dir.WriteFile(L"ring.rng", BuildRecording(RingRecipe(2, 582)));
    std::string fed;
    Progress progress;
    RingUnrollJob job(sourcePath, dir.File(L"out.wav"), true);
    job.SetSignerFactory([&fed] { return std::make_unique<RecordingSigner>(fed); });
    job.Work(progress);
    ASSERT_EQ(job.Result(), RingUnrollJob::Outcome::Succeeded);
    // The signer was fed the output file byte for byte, header included, and nothing more.
    EXPECT_EQ(fed, TempDir::ReadAll(dir.File(L"out.wav")));
    EXPECT_EQ(TempDir::ReadAll(dir.File(L"out.wav.dsg")), "sig");
}

TEST(UnrollRingFile, SignatureVerifiesWithTheUsersKey) {
    constexpr wchar_t Container[] = L"RovikUnrollTest";
    // Deleting the container first means the run does not start from a key left by an earlier run;
    // it is deleted again at the end.
    CryptProvider::DeleteKeyContainer(Container);
    TempDir dir;
    RecordingRecipe recipe = RingRecipe(1, 580);
    recipe.frames = 20000; // several blocks
    const auto sourcePath = dir.WriteFile(L"ring.rng", BuildRecording(recipe));
    Progress progress;
    RingUnrollJob job(sourcePath, dir.File(L"out.wav"), true);
    job.SetSignerFactory([&] { return MakeKeyContainerSigner(Container); });
    job.Work(progress);
    ASSERT_EQ(job.Result(), RingUnrollJob::Outcome::Succeeded) << progress.ErrorText().size();

    ByteBuffer publicKey;
    {
        // The container is opened only to export its public key, and it is closed at the brace
        // before verifying.
        CryptProvider container = CryptProvider::OpenKeyContainer(Container);
        publicKey = ExportPublicKey(container);
    }
    const ByteBuffer signature = ReadBlobFile(dir.File(L"out.wav.dsg"));
    // Hashes the given bytes in a verify context and checks the .dsg signature against them with
    // the exported public key.
    const auto verify = [&](const std::string& bytes) {
        CryptProvider context = CryptProvider::OpenVerifyContext();
        CryptHash hash(context);
        hash.HashData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return VerifySignature(context, hash, signature, publicKey);
    };
    std::string out = TempDir::ReadAll(dir.File(L"out.wav"));
    EXPECT_TRUE(verify(out));
    // Flipping one bit at offset 1000, inside the audio, must make the same signature fail.
    out[1000] ^= 1;
    EXPECT_FALSE(verify(out));
    CryptProvider::DeleteKeyContainer(Container);
}

TEST(UnrollRingFile, CancelRemovesBothOutputs) {
    TempDir dir;
    RecordingRecipe recipe = RingRecipe(1, 580);
    recipe.frames = 50000;
    const std::string source = BuildRecording(recipe);
    const auto sourcePath = dir.WriteFile(L"ring.rng", source);
    std::string fed;
    Progress progress;
    RingUnrollJob job(sourcePath, dir.File(L"out.wav"), true);
    job.SetSignerFactory([&fed] { return std::make_unique<RecordingSigner>(fed); });
    progress.RequestCancel(); // noticed after the first block
    job.Work(progress);
    EXPECT_EQ(job.Result(), RingUnrollJob::Outcome::Cancelled);
    EXPECT_TRUE(progress.ErrorText().empty());
    // Exactly one block was written before the cancel took effect.
    EXPECT_EQ(progress.Done(), UnrollBlockSize);
    EXPECT_FALSE(FileExists(dir.File(L"out.wav")));
    EXPECT_FALSE(FileExists(dir.File(L"out.wav.dsg")));
    EXPECT_EQ(TempDir::ReadAll(sourcePath), source);
}

// Older files of the output names survive every run that does not finish: they
// are replaced only once both new files are complete.
TEST(UnrollRingFile, UnfinishedRunsKeepTheOldOutputs) {
    struct Case {
        const char* what;
        bool cancel;
        bool signerFails;
    };
    // The failing signer throws only in SignHash, after the whole output has been hashed, so that
    // case fails at the very last step.
    for (const Case& c : {Case{"cancel", true, false}, Case{"signing fails", false, true}}) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so the entry count below sees only this case's files.
        TempDir dir;
        RecordingRecipe recipe = RingRecipe(1, 580);
        recipe.frames = 50000;
        const std::string source = BuildRecording(recipe);
        const auto sourcePath = dir.WriteFile(L"ring.rng", source);
        const auto out = dir.WriteFile(L"out.wav", "an older recording");
        const auto dsg = dir.WriteFile(L"out.wav.dsg", "its signature");
        std::string fed;
        RingUnrollJob job(sourcePath, out, true);
        job.SetSignerFactory([&] {
            class FailingSigner : public RecordingSigner {
            public:
                using RecordingSigner::RecordingSigner;
                ByteBuffer SignHash() override { throw TextException(L"no key"); }
            };
            // Both branches return unique_ptr<UnrollSigner>, so the lambda has a single return
            // type.
            if (c.signerFails)
                return std::unique_ptr<UnrollSigner>(std::make_unique<FailingSigner>(fed));
            return std::unique_ptr<UnrollSigner>(std::make_unique<RecordingSigner>(fed));
        });
        Progress progress;
        if (c.cancel)
            progress.RequestCancel();
        job.Work(progress);
        EXPECT_EQ(job.Result(),
                  c.cancel ? RingUnrollJob::Outcome::Cancelled : RingUnrollJob::Outcome::Failed);
        EXPECT_EQ(TempDir::ReadAll(out), "an older recording");
        EXPECT_EQ(TempDir::ReadAll(dsg), "its signature");
        EXPECT_EQ(TempDir::ReadAll(sourcePath), source);
        // Nothing else is left in the folder: no temporary, no partial file.
        std::size_t entries = 0;
        // Counts the folder's entries other than the dot entries; 3 is the source plus the two
        // older outputs.
        for (FileFinder finder; finder.Next(dir.Path());)
            entries += finder.IsDotEntry() ? 0 : 1;
        EXPECT_EQ(entries, 3u);
    }
}

// The signature's name is the destination cut to 254 characters plus ".dsg";
// a longer destination would be signed under a name nobody looks for.
TEST(UnrollRingFile, DestinationTooLongToSignIsRefusedFirst) {
    struct Case {
        std::size_t length;
        bool sign;
        RingUnrollJob::Outcome outcome;
    };
    const Case cases[] = {
        {254, true, RingUnrollJob::Outcome::Succeeded},
        {255, true, RingUnrollJob::Outcome::Failed},
        {255, false, RingUnrollJob::Outcome::Succeeded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << (c.sign ? " signed" : " unsigned"));
        TempDir dir;
        const auto sourcePath = dir.WriteFile(L"ring.rng", BuildRecording(RingRecipe(1, 580)));
        // dir.File with an empty name gives the folder's path with a trailing separator.
        const std::wstring folder = dir.File(L"");
        // Leaves room for at least two 'a' characters before ".wav".
        ASSERT_LT(folder.size() + 5, c.length);
        const std::wstring out =
            folder + std::wstring(c.length - folder.size() - 4, L'a') + L".wav";
        ASSERT_EQ(out.size(), c.length);
        std::string fed;
        RingUnrollJob job(sourcePath, out, c.sign);
        job.SetSignerFactory([&fed] { return std::make_unique<RecordingSigner>(fed); });
        Progress progress;
        job.Work(progress);
        EXPECT_EQ(job.Result(), c.outcome) << ToUtf8(progress.ErrorText());
        EXPECT_EQ(FileExists(out), c.outcome == RingUnrollJob::Outcome::Succeeded);
        EXPECT_EQ(FileExists(out + L".dsg"),
                  c.sign && c.outcome == RingUnrollJob::Outcome::Succeeded);
        if (c.outcome == RingUnrollJob::Outcome::Failed) {
            EXPECT_NE(progress.ErrorText().find(L"имя файла подписи было бы обрезано"),
                      std::wstring::npos)
                << ToUtf8(progress.ErrorText());
            // The name was refused before a single byte was hashed.
            EXPECT_TRUE(fed.empty());
        }
    }
}

TEST(UnrollRingFile, NeverWritesOverItsSource) {
    TempDir dir;
    const std::string source = BuildRecording(RingRecipe(1, 580));
    const auto sourcePath = dir.WriteFile(L"ring.rng", source);
    {
        Progress progress;
        RingUnrollJob job(sourcePath, sourcePath, false);
        job.Work(progress);
        EXPECT_EQ(job.Result(), RingUnrollJob::Outcome::Failed);
        EXPECT_EQ(progress.ErrorText(),
                  sourcePath + L"\nНельзя записать результат поверх исходного файла.");
    }
    {
        // The signature file would replace the source.
        const auto signedSource = dir.WriteFile(L"x.wav.dsg", source);
        Progress progress;
        // The signature of x.wav would be x.wav.dsg, which is the source itself, so the job fails
        // without even creating x.wav.
        RingUnrollJob job(signedSource, dir.File(L"x.wav"), true);
        job.Work(progress);
        EXPECT_EQ(job.Result(), RingUnrollJob::Outcome::Failed);
        EXPECT_FALSE(FileExists(dir.File(L"x.wav")));
        EXPECT_EQ(TempDir::ReadAll(signedSource), source);
    }
    EXPECT_EQ(TempDir::ReadAll(sourcePath), source);
}

TEST(UnrollRingFile, MissingSourceReportsTheFile) {
    TempDir dir;
    Progress progress;
    RingUnrollJob job(dir.File(L"none.rng"), dir.File(L"out.wav"), false);
    job.Work(progress);
    EXPECT_EQ(job.Result(), RingUnrollJob::Outcome::Failed);
    EXPECT_NE(progress.ErrorText().find(L"none.rng"), std::wstring::npos);
    EXPECT_FALSE(FileExists(dir.File(L"out.wav")));
}

} // namespace
} // namespace rovik
