// The settings store in the registry: values read back, absent or mistyped
// values give the caller's default, and truth values are 1 and 0.

#include "ui/Profile.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace rovik {
namespace {

// Each test works only in its own subkey under SettingsRoot in HKEY_CURRENT_USER, so removing that
// subkey leaves every other setting alone.
constexpr const wchar_t* Section = L"ProfileTest";

class ProfileTest : public ::testing::Test {
protected:
    // SetUp and TearDown both delete the subkey, so a test never sees values from an earlier or
    // crashed run; a failed delete of a key that does not exist is ignored.
    void SetUp() override { RemoveSection(); }
    void TearDown() override { RemoveSection(); }
    static void RemoveSection() {
        std::wstring path = std::wstring(SettingsRoot) + L"\\" + Section;
        RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    }
    // Reads the stored DWORD with the registry API directly, to check the stored form rather than
    // what the Profile functions make of it; 0xDEAD is neither 1 nor 0, so an untouched buffer
    // cannot pass the checks on "Yes" and "No".
    static DWORD RawDword(const wchar_t* name) {
        std::wstring path = std::wstring(SettingsRoot) + L"\\" + Section;
        DWORD value = 0xDEAD;
        DWORD size = sizeof(value);
        RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value,
                     &size);
        return value;
    }
};

TEST_F(ProfileTest, AbsentValuesGiveTheDefault) {
    EXPECT_EQ(GetProfileText(Section, L"Missing", L"fallback"), L"fallback");
    EXPECT_EQ(GetProfileNumber(Section, L"Missing", 77u), 77u);
    EXPECT_TRUE(GetProfileBool(Section, L"Missing", true));
    EXPECT_FALSE(GetProfileBool(Section, L"Missing", false));
}

TEST_F(ProfileTest, ValuesReadBackAndTruthIsStoredAsOneAndZero) {
    ASSERT_TRUE(WriteProfileText(Section, L"FilesDir", L"C:\\Записи"));
    // An empty text is a stored value, not an absent one: reading it back gives "" and not the
    // default "x".
    ASSERT_TRUE(WriteProfileText(Section, L"Empty", L""));
    // The largest DWORD, to show a number round-trips with no sign or width loss.
    ASSERT_TRUE(WriteProfileNumber(Section, L"Bitrate", 0xFFFFFFFFu));
    ASSERT_TRUE(WriteProfileBool(Section, L"Yes", true));
    ASSERT_TRUE(WriteProfileBool(Section, L"No", false));
    EXPECT_EQ(GetProfileText(Section, L"FilesDir"), L"C:\\Записи");
    EXPECT_EQ(GetProfileText(Section, L"Empty", L"x"), L"");
    EXPECT_EQ(GetProfileNumber(Section, L"Bitrate", 0), 0xFFFFFFFFu);
    EXPECT_EQ(RawDword(L"Yes"), 1u);
    EXPECT_EQ(RawDword(L"No"), 0u);
    EXPECT_TRUE(GetProfileBool(Section, L"Yes", false));
    EXPECT_FALSE(GetProfileBool(Section, L"No", true));
    // Any non-zero number reads as true.
    ASSERT_TRUE(WriteProfileNumber(Section, L"Seven", 7));
    EXPECT_TRUE(GetProfileBool(Section, L"Seven", false));
}

TEST_F(ProfileTest, AValueOfAnotherTypeGivesTheDefault) {
    // A text "12" is not parsed as a number, and a number is not turned into text; both reads give
    // the default.
    ASSERT_TRUE(WriteProfileText(Section, L"Number", L"12"));
    ASSERT_TRUE(WriteProfileNumber(Section, L"Text", 12));
    EXPECT_EQ(GetProfileNumber(Section, L"Number", 5), 5u);
    EXPECT_EQ(GetProfileText(Section, L"Text", L"d"), L"d");
}

} // namespace
} // namespace rovik
