#include "mp3/Mp3OutputPath.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rovik {
namespace {

// Cases are written with "/" and "R:" for the root; on Windows they become "\" and "C:".
std::wstring Native(std::wstring path) {
#if defined(_WIN32)
    std::replace(path.begin(), path.end(), L'/', L'\\');
    for (std::size_t at = path.find(L"R:"); at != std::wstring::npos; at = path.find(L"R:"))
        path.replace(at, 2, L"C:");
#else
    for (std::size_t at = path.find(L"R:"); at != std::wstring::npos; at = path.find(L"R:"))
        path.erase(at, 2);
#endif
    return path;
}

TEST(Mp3OutputPath, ProposedName) {
    EXPECT_EQ(ProposedMp3Name(Native(L"R:/записи/rec 1.wav")), L"rec 1.mp3");
    EXPECT_EQ(ProposedMp3Name(Native(L"R:/записи/rec.2024.rng")), L"rec.2024.mp3");
    EXPECT_EQ(ProposedMp3Name(Native(L"R:/записи/noext")), L"noext.mp3");
    EXPECT_EQ(ProposedMp3Name(L"plain.WAV"), L"plain.mp3");
    // A dot followed by a blank starts no extension.
    EXPECT_EQ(ProposedMp3Name(Native(L"R:/записи/Запись 12.03 утро")), L"Запись 12.03 утро.mp3");
    EXPECT_EQ(ProposedMp3Name(Native(L"R:/записи/Запись 12.03 утро.wav")),
              L"Запись 12.03 утро.mp3");
}

TEST(Mp3OutputPath, Rules) {
    struct Case {
        const wchar_t* name;
        bool useSourceFolder;
        const wchar_t* folder;
        const wchar_t* expected; // nullptr: refused with the problem below
        OutputPathProblem problem;
    };
    const wchar_t* source = L"R:/записи/rec.wav";
    const Case cases[] = {
        // A bare name goes next to the source, or into the folder field.
        {L"rec.mp3", true, L"R:/mp3", L"R:/записи/rec.mp3", OutputPathProblem::None},
        {L"rec.mp3", false, L"R:/mp3", L"R:/mp3/rec.mp3", OutputPathProblem::None},
        {L"  rec.mp3  ", false, L"  R:/mp3 ", L"R:/mp3/rec.mp3", OutputPathProblem::None},
        // Without an extension ".mp3" is added; another extension stays.
        {L"итог", false, L"R:/mp3", L"R:/mp3/итог.mp3", OutputPathProblem::None},
        {L"итог.bin", true, L"", L"R:/записи/итог.bin", OutputPathProblem::None},
        {L"итог 12.03 утро", true, L"", L"R:/записи/итог 12.03 утро.mp3", OutputPathProblem::None},
        // A folder in the name wins over the check box and the folder field.
        {L"R:/other/x.mp3", true, L"R:/mp3", L"R:/other/x.mp3", OutputPathProblem::None},
        {L"R:/other/x", false, L"", L"R:/other/x.mp3", OutputPathProblem::None},
        {L"R:/x", false, L"", L"R:/x.mp3", OutputPathProblem::None},
        // Refusals.
        {L"rec.mp3", false, L"   ", nullptr, OutputPathProblem::NoFolder},
        {L".mp3", true, L"", nullptr, OutputPathProblem::NoName},
        {L"  ", true, L"", nullptr, OutputPathProblem::NoName},
        {L"R:/other/", true, L"", nullptr, OutputPathProblem::NoName},
        {L"R:/other/.hidden", true, L"", nullptr, OutputPathProblem::NoName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "name \"" << testing::PrintToString(std::wstring(c.name)) << "\"");
        const OutputPath result =
            BuildOutputPath(Native(c.name), c.useSourceFolder, Native(source), Native(c.folder));
        EXPECT_EQ(result.problem, c.problem);
        EXPECT_EQ(result.path, c.expected ? Native(c.expected) : L"");
    }
}

} // namespace
} // namespace rovik
