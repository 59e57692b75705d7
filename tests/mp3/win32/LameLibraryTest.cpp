// The encoder binding's failures with lame_enc.dll missing, too old, incomplete
// or refusing the stream: the right text, and nothing of the library left behind.

#include "base/Errors.h"
#include "mp3/Mp3Encoder.h"
#include "mp3/Mp3TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace rovik {
namespace {

std::wstring ConstructionError() {
    try {
        Mp3Encoder encoder({8000, 1, 48}, 1);
    } catch (const Exception& e) {
        return e.Message();
    }
    return L"(no error)";
}

bool LameLoaded() {
    return GetModuleHandleW(L"lame_enc.dll") != nullptr;
}

// The library the fake exports its counters from.
template <typename Function> Function FakeEntry(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

TEST(LameLibrary, MissingLibrary) {
    // Nothing named lame_enc.dll is loaded, next to the test or on the search path.
    ASSERT_FALSE(LameLoaded());
    EXPECT_EQ(ConstructionError(), L"Не удалось загрузить библиотеку кодирования lame_enc.dll");
    EXPECT_FALSE(LameLoaded());
}

TEST(LameLibrary, EngineOlderThan398) {
    {
        test::LameLibrary fake(ROVIK_FAKE_LAME_OLD);
        ASSERT_TRUE(fake.Loaded());
        FakeEntry<void (*)(int, unsigned long)>(fake.Module(), "FakeConfigure")(97, 0);
        EXPECT_EQ(ConstructionError(), L"Неподходящая версия библиотеки кодирования lame_enc.dll");
        // 3.98 itself is accepted; the stand-in then fails in the first chunk.
        FakeEntry<void (*)(int, unsigned long)>(fake.Module(), "FakeConfigure")(98, 0);
        Mp3Encoder encoder({8000, 1, 48}, 1);
        EXPECT_EQ(encoder.ChunkSize(), 1152u);
        try {
            encoder.EncodeChunk(1152);
            FAIL() << "a failing chunk was not reported";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), L"Ошибка инициализации библиотеки кодирования lame_enc.dll");
        }
        EXPECT_THROW(encoder.FinishStream(), FormattedException);
    }
    // The encoder released its reference: with ours gone the library is unloaded.
    EXPECT_FALSE(LameLoaded());
}

TEST(LameLibrary, MissingEntryPoint) {
    {
        test::LameLibrary fake(ROVIK_FAKE_LAME_INCOMPLETE);
        ASSERT_TRUE(fake.Loaded());
        EXPECT_EQ(ConstructionError(), L"Ошибка инициализации библиотеки кодирования lame_enc.dll");
    }
    EXPECT_FALSE(LameLoaded());
}

TEST(LameLibrary, RefusedStreamIsClosed) {
    {
        test::LameLibrary fake(ROVIK_FAKE_LAME_OLD);
        ASSERT_TRUE(fake.Loaded());
        FakeEntry<void (*)(int, unsigned long)>(fake.Module(), "FakeConfigure")(100, 5);
        EXPECT_EQ(ConstructionError(), L"Ошибка инициализации библиотеки кодирования lame_enc.dll");
        EXPECT_EQ(FakeEntry<int (*)()>(fake.Module(), "FakeOpenStreams")(), 0);
        // A stream that opened is closed with the encoder.
        FakeEntry<void (*)(int, unsigned long)>(fake.Module(), "FakeConfigure")(100, 0);
        {
            Mp3Encoder encoder({8000, 1, 48}, 1);
            EXPECT_EQ(FakeEntry<int (*)()>(fake.Module(), "FakeOpenStreams")(), 1);
        }
        EXPECT_EQ(FakeEntry<int (*)()>(fake.Module(), "FakeOpenStreams")(), 0);
    }
    EXPECT_FALSE(LameLoaded());
}

TEST(LameLibrary, RealLibraryIsReleasedWithTheEncoder) {
    ASSERT_FALSE(LameLoaded());
    {
        test::LameLibrary real;
        ASSERT_TRUE(real.Loaded());
        Mp3Encoder encoder({44100, 2, 128}, 2);
        EXPECT_EQ(encoder.ChunkSize(), 2304u);
    }
    EXPECT_FALSE(LameLoaded());
}

} // namespace
} // namespace rovik
