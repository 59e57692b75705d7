/*
 * Tests the pure rules behind the recordings file list: how entries sort by column, how the entry
 * chain is read and refreshed against a new folder listing, which commands a selection enables,
 * and how status texts, stored window state and paths are formed. Small helpers build folder,
 * plain file and recording entries. Sorted runs CompareEntries through a stable sort, so each test
 * can compare the result with a plain list of names. No test touches the disk: each feeds values
 * in and checks what comes back.
 */
#include "recordings/EntryChain.h"
#include "recordings/EntrySort.h"
#include "recordings/FileManagerRules.h"

#include "RecordingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace rovik {
namespace {

using fixture::MakeMetadata;

// Marks the entry as a folder through its attribute alone; size and flags keep their defaults.
FileEntry Folder(const wchar_t* name) {
    FileEntry entry;
    entry.name = name;
    entry.attributes = FileAttributeDirectory;
    return entry;
}

// A plain file; size defaults to zero so tests that care only about names need not give one.
FileEntry File(const wchar_t* name, std::uint64_t size = 0) {
    FileEntry entry;
    entry.name = name;
    entry.size = size;
    entry.attributes = FileAttributeNormal;
    return entry;
}

// Sets MetadataPresent next to the metadata; the detail-column tests rely on this flag to tell
// recordings from entries without details.
FileEntry Recording(const wchar_t* name, const RecordingMetadata& metadata) {
    FileEntry entry = File(name);
    entry.metadata = metadata;
    entry.flags |= FileEntry::MetadataPresent;
    return entry;
}

// The names in the order the list's sort leaves them.
std::vector<std::wstring> Sorted(std::vector<FileEntry> entries, int column, int order) {
    // stable_sort keeps entries that compare equal in their input order, and the expected lists
    // depend on it: the folders b and a stay in that order under the size column in both
    // directions.
    std::stable_sort(entries.begin(), entries.end(), [&](const FileEntry& a, const FileEntry& b) {
        return CompareEntries(a, b, column, order) < 0;
    });
    std::vector<std::wstring> names;
    for (const FileEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

using Names = std::vector<std::wstring>;

TEST(EntrySort, FoldersComeFirstInBothOrders) {
    const std::vector<FileEntry> entries = {File(L"big.wav", 5000), Folder(L"b"),
                                            File(L"small.wav", 10), Folder(L"a"),
                                            File(L"mid.wav", 700)};
    // Folders lead in both orders and only the files reverse: by size they run 5000, 700, 10
    // descending and 10, 700, 5000 ascending.
    EXPECT_EQ(Sorted(entries, ColumnSize, SortDescending),
              (Names{L"b", L"a", L"big.wav", L"mid.wav", L"small.wav"}));
    EXPECT_EQ(Sorted(entries, ColumnSize, SortAscending),
              (Names{L"b", L"a", L"small.wav", L"mid.wav", L"big.wav"}));
    // By name descending the files run small, mid, big, and the folders still come first.
    EXPECT_EQ(Sorted(entries, ColumnName, SortDescending),
              (Names{L"b", L"a", L"small.wav", L"mid.wav", L"big.wav"}));
}

TEST(EntrySort, NamesCompareDigitsAsNumbersAndLettersWithoutCase) {
    const std::vector<FileEntry> entries = {File(L"rec10.wav"), File(L"Rec2.wav"),
                                            File(L"rec1.wav"), File(L"REC02b.wav"), File(L"a.txt")};
    // Digit runs count as numbers, so rec10 follows Rec2, and 02 counts as 2, placing REC02b.wav
    // just after Rec2.wav; letters ignore case.
    EXPECT_EQ(Sorted(entries, ColumnName, SortAscending),
              (Names{L"a.txt", L"rec1.wav", L"Rec2.wav", L"REC02b.wav", L"rec10.wav"}));
    EXPECT_LT(CompareNamesLogically(L"rec2.wav", L"rec10.wav"), 0);
    EXPECT_EQ(CompareNamesLogically(L"ABC", L"abc"), 0);
    // A name that is a prefix of another sorts before it.
    EXPECT_GT(CompareNamesLogically(L"abcd", L"abc"), 0);
}

TEST(EntrySort, DetailColumnsPutEntriesWithoutDetailsFirst) {
    const RecordingMetadata early = MakeMetadata(2023, 1, 2, 8, 0, 0, 7, 0x0002, 0x01, 0x08);
    const RecordingMetadata late = MakeMetadata(2024, 3, 5, 14, 7, 8, 3, 0x0001, 0x02, 0x00);
    FileEntry noDetails = File(L"notes.txt");
    FileEntry a = Recording(L"a.wav", late);
    FileEntry b = Recording(L"b.wav", early);
    // a and b get formats, valid-format and known-duration flags, and durations of 5 and 60
    // seconds, so every detail column has values to compare; notes.txt gets none of them.
    a.format = {FormatTagPcm, 1, 8000, 16000, 2, 16};
    b.format = {FormatTagALaw, 1, 8000, 8000, 1, 8};
    a.flags |= FileEntry::FormatValid | FileEntry::DurationKnown;
    b.flags |= FileEntry::FormatValid | FileEntry::DurationKnown;
    a.duration = 5;
    b.duration = 60;
    // The input order is a, notes.txt, b, dir, so each expected order shows the comparison at work
    // rather than stability.
    const std::vector<FileEntry> entries = {a, noDetails, b, Folder(L"dir")};
    const struct {
        int column;
        Names ascending;
    } cases[] = {
        {ColumnFormat, {L"dir", L"notes.txt", L"a.wav", L"b.wav"}},
        {ColumnDuration, {L"dir", L"notes.txt", L"a.wav", L"b.wav"}},
        {ColumnStart, {L"dir", L"notes.txt", L"b.wav", L"a.wav"}},
        {ColumnSource, {L"dir", L"notes.txt", L"a.wav", L"b.wav"}}, // 0x0002 < 0x0801
        {ColumnParameters, {L"dir", L"notes.txt", L"a.wav", L"b.wav"}},
        {ColumnSerialNumber, {L"dir", L"notes.txt", L"a.wav", L"b.wav"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sorted(entries, c.column, SortAscending), c.ascending) << c.column;
        // Descending reverses every entry but the folder. The range stops one short of rend to
        // drop dir, which is then put back at the front. So dir, notes.txt, a.wav, b.wav becomes
        // dir, b.wav, a.wav, notes.txt, and entries without details move to the end.
        Names descending(c.ascending.rbegin(), c.ascending.rend() - 1);
        descending.insert(descending.begin(), L"dir");
        EXPECT_EQ(Sorted(entries, c.column, SortDescending), descending) << c.column;
    }
}

TEST(EntrySort, InvalidStartTimesComeBeforeValidOnes) {
    RecordingMetadata invalid = MakeMetadata(2024, 3, 5, 14, 7, 8, 1, 0, 1, 0);
    // The shifts put 44 in the year field, 13 in the month field and 1 in the day field, so only
    // the month is out of range.
    invalid.startDate = static_cast<std::uint16_t>((44 << 9) | (13 << 5) | 1); // month 13
    RecordingMetadata badTime = MakeMetadata(2024, 3, 5, 14, 7, 8, 1, 0, 1, 0);
    // Only the field from bit 11 up is set, to 25; the lower fields are zero.
    badTime.startTime = static_cast<std::uint16_t>(25 << 11); // 25 o'clock
    const RecordingMetadata valid = MakeMetadata(1980, 1, 1, 0, 0, 0, 1, 0, 1, 0);
    const std::vector<FileEntry> entries = {Recording(L"valid.wav", valid),
                                            Recording(L"month13.wav", invalid), File(L"plain.txt")};
    // The entry without metadata sorts first, then the invalid start, then the valid one, even
    // though the valid date in 1980 is far earlier.
    EXPECT_EQ(Sorted(entries, ColumnStart, SortAscending),
              (Names{L"plain.txt", L"month13.wav", L"valid.wav"}));
    // Invalid starts compare equal to each other, whether the date or the time is bad.
    EXPECT_EQ(CompareEntryColumn(Recording(L"x", invalid), Recording(L"y", badTime), ColumnStart),
              0);
}

TEST(EntrySort, TheSortParameterCarriesColumnAndOrder) {
    // Every column, paired with both orders, must come back unchanged from the packed parameter.
    for (int column = 0; column < EntryColumnCount; ++column) {
        for (int order : {SortAscending, SortDescending}) {
            const std::uint32_t parameter = PackSortParameter(column, order);
            EXPECT_EQ(SortColumnOf(parameter), column);
            EXPECT_EQ(SortOrderOf(parameter), order);
        }
    }
    // The order sits above the column: column 5 descending packs to 0x00010005.
    EXPECT_EQ(PackSortParameter(5, SortDescending), 0x00010005u);
}

TEST(EntryChain, NewEntriesGoFirstAndReadingSkipsRemovedOnes) {
    EntryChain chain;
    // PushFront puts each new entry at the head, so reading starts with third.
    chain.PushFront(File(L"first"));
    chain.PushFront(File(L"second"));
    chain.PushFront(File(L"third"));
    // StartReading sets the pending position to the head; each TakePending returns that entry and
    // moves past it.
    chain.StartReading();
    FileEntry* taken = chain.TakePending();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->name, L"third");
    // The pending entry is removed: reading goes on with the one after it.
    chain.Remove(chain.FindByName(L"second"));
    taken = chain.TakePending();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->name, L"first");
    // Taking the last entry ends the reading, and further takes return null; the removal leaves
    // two entries.
    EXPECT_TRUE(chain.ReadingDone());
    EXPECT_EQ(chain.TakePending(), nullptr);
    EXPECT_EQ(chain.Size(), 2u);
    // FindByName matches case exactly, so FIRST finds nothing.
    EXPECT_EQ(chain.FindByName(L"FIRST"), nullptr);
}

TEST(EntryChain, RefreshAddsNewAndChangedFilesOnly) {
    EntryChain chain;
    // same matches its listing row on name, size and creation time, grown changes size from 100 to
    // 200, and gone is absent from the listing.
    FileEntry same = File(L"same.wav", 100);
    same.creationTime = 10;
    FileEntry grown = File(L"grown.wav", 100);
    grown.creationTime = 10;
    FileEntry gone = File(L"gone.wav", 100);
    chain.PushFront(same);
    chain.PushFront(grown);
    chain.PushFront(gone);

    std::vector<FoundEntry> listing(3);
    listing[0].name = L"same.wav";
    listing[0].size = 100;
    listing[0].creationTime = 10;
    listing[1].name = L"grown.wav";
    listing[1].size = 200;
    listing[1].creationTime = 10;
    // A name the chain does not hold; its creation time stays at the default.
    listing[2].name = L"same.wav.dsg";
    listing[2].size = 128;

    // grown appears twice. changed holds the pointer to the existing entry, and added holds the
    // new row with size 200. same.wav and gone.wav appear in neither list, and added follows the
    // listing's order.
    const RefreshPlan plan = PlanRefresh(chain, listing);
    ASSERT_EQ(plan.changed.size(), 1u);
    EXPECT_EQ(plan.changed[0], chain.FindByName(L"grown.wav"));
    ASSERT_EQ(plan.added.size(), 2u);
    EXPECT_EQ(plan.added[0].name, L"grown.wav");
    EXPECT_EQ(plan.added[0].size, 200u);
    EXPECT_EQ(plan.added[1].name, L"same.wav.dsg");
}

// Names are matched exactly: on a case-sensitive folder "Rec.wav" is another
// file than "rec.wav", and each listed file is matched once.
TEST(EntryChain, RefreshMatchesNamesExactly) {
    EntryChain chain;
    FileEntry known = File(L"rec.wav", 100);
    known.creationTime = 10;
    chain.PushFront(known);

    std::vector<FoundEntry> listing(2);
    listing[0].name = L"Rec.wav";
    listing[0].size = 100;
    listing[0].creationTime = 10;
    listing[1].name = L"rec.wav";
    listing[1].size = 100;
    listing[1].creationTime = 10;

    // rec.wav matches its row exactly and is unchanged, so changed stays empty; Rec.wav is a
    // distinct name and the only addition.
    const RefreshPlan plan = PlanRefresh(chain, listing);
    EXPECT_TRUE(plan.changed.empty());
    ASSERT_EQ(plan.added.size(), 1u);
    EXPECT_EQ(plan.added[0].name, L"Rec.wav");
}

// One row of the enabling table holds a label for failure messages, the selected entries in order,
// whether the folder is read-only, and one '1' or '0' per command, in the toolbar and menu orders
// given.
struct EnablingCase {
    const char* what;
    std::vector<FileEntry> selected;
    bool readOnly;
    // Toolbar: move, copy, sign, delete, check. Menu: repair, move, copy, sign,
    // delete, unroll, unroll and sign, check.
    const char* toolbar;
    const char* menu;
};

TEST(CommandEnabling, FollowsTheSelectionAndTheVolume) {
    FileEntry ring = File(L"ring.rng");
    // ring carries Unrollable and MetadataPresent. The two unfinished entries differ only in
    // DurationKnown, which the table shows decides whether Repair is offered.
    ring.flags = FileEntry::Unrollable | FileEntry::MetadataPresent;
    FileEntry unfinished = File(L"open.wav");
    unfinished.flags = FileEntry::FormatValid | FileEntry::DurationKnown | FileEntry::Unfinished;
    FileEntry unfinishedNoDuration = File(L"open2.wav");
    unfinishedNoDuration.flags = FileEntry::FormatValid | FileEntry::Unfinished;
    const FileEntry plain = File(L"a.wav");
    const FileEntry folder = Folder(L"dir");
    // The table fixes these rules. Read-only keeps only Copy on the toolbar; in the menu it keeps
    // Copy, Check, Unroll and Unroll and sign. Check needs exactly one file, and Unroll one ring
    // file. Repair needs a writable folder whose first selected entry is unfinished with a known
    // duration, whatever follows it. Folders alone allow move, copy and delete.
    const EnablingCase cases[] = {
        {"nothing", {}, false, "00000", "00000000"},
        {"nothing, read-only", {}, true, "00000", "00000000"},
        {"folders only", {folder, Folder(L"b")}, false, "11010", "01101000"},
        {"one folder", {folder}, false, "11010", "01101000"},
        {"one file", {plain}, false, "11111", "01111001"},
        {"one file, read-only", {plain}, true, "01000", "00100001"},
        {"two files", {plain, File(L"b.wav")}, false, "11110", "01111000"},
        {"ring file", {ring}, false, "11111", "01111111"},
        {"ring file, read-only", {ring}, true, "01000", "00100111"},
        {"ring with another", {ring, plain}, false, "11110", "01111000"},
        {"unfinished first", {unfinished, plain}, false, "11110", "11111000"},
        {"unfinished second", {plain, unfinished}, false, "11110", "01111000"},
        {"unfinished, read-only", {unfinished}, true, "01000", "00100001"},
        {"unfinished without duration", {unfinishedNoDuration}, false, "11111", "01111001"},
        {"unfinished, folder too", {unfinished, folder}, false, "11110", "11111000"},
    };
    const FileCommand toolbar[] = {FileCommand::Move, FileCommand::Copy, FileCommand::Sign,
                                   FileCommand::Delete, FileCommand::CheckIntegrity};
    const FileCommand menu[] = {FileCommand::Repair,        FileCommand::Move,
                                FileCommand::Copy,          FileCommand::Sign,
                                FileCommand::Delete,        FileCommand::Unroll,
                                FileCommand::UnrollAndSign, FileCommand::CheckIntegrity};
    for (const EnablingCase& c : cases) {
        // The rules take pointers, which point into c.selected for the rest of this iteration.
        std::vector<const FileEntry*> selected;
        for (const FileEntry& entry : c.selected)
            selected.push_back(&entry);
        // DescribeSelection reduces the selection and the read-only state once, and both enabling
        // functions read only that state.
        const SelectionState state = DescribeSelection(selected, c.readOnly);
        std::string toolbarSeen, menuSeen;
        for (FileCommand command : toolbar)
            toolbarSeen += ToolbarCommandEnabled(command, state) ? '1' : '0';
        for (FileCommand command : menu)
            menuSeen += MenuCommandEnabled(command, state) ? '1' : '0';
        EXPECT_EQ(toolbarSeen, c.toolbar) << c.what;
        EXPECT_EQ(menuSeen, c.menu) << c.what;
        // Going up, refreshing and choosing a folder stay enabled in every case, even with nothing
        // selected or a read-only folder.
        for (FileCommand always :
             {FileCommand::GoUp, FileCommand::Refresh, FileCommand::ChooseFolder}) {
            EXPECT_TRUE(ToolbarCommandEnabled(always, state)) << c.what;
            EXPECT_TRUE(MenuCommandEnabled(always, state)) << c.what;
        }
    }
}

TEST(StatusLines, CountFilesAndTheirSizes) {
    FileTotals none;
    // An empty total prints a count of 0 and a size of 0 in bytes, while the selection line is
    // empty when nothing is counted.
    EXPECT_EQ(AllFilesText(none), L"Всего файлов: 0, суммарный размер: 0 байт");
    EXPECT_EQ(SelectedFilesText(none), L"");
    FileTotals some;
    some.Add(File(L"a", 1024));
    // 1024 + 2048 = 3072 bytes print as 3.00 in the kilobyte unit, with two decimals, and both
    // lines read the same total.
    some.Add(File(L"b", 2048));
    EXPECT_EQ(AllFilesText(some), L"Всего файлов: 2, суммарный размер: 3.00 КБ");
    EXPECT_EQ(SelectedFilesText(some), L"Выделено файлов: 2, суммарный размер: 3.00 КБ");
}

TEST(StoredWindowState, OffScreenOrEmptyRectanglesAreIgnored) {
    const struct {
        StoredRect rect;
        bool usable;
    } cases[] = {
        {{10, 20, 700, 500}, true},
        {{-300, -20, 100, 40}, true},   // partly off the top-left: still reachable
        {{1024, 20, 1500, 500}, false}, // right of the screen
        {{10, 768, 700, 1000}, false},  // below the screen
        {{100, 20, 100, 500}, false},   // no width
        {{10, 20, 700, 20}, false},     // no height
        {{-500, 20, 0, 500}, false},    // ends left of the screen
        {{10, -500, 700, 0}, false},    // ends above the screen
        {{-1, -1, -1, -1}, false},      // nothing stored
    };
    // Against a 1024 × 768 screen, a rectangle is usable only with positive width and height and
    // some overlap: right and bottom above 0, left below 1024, top below 768. A left of 1024 or a
    // top of 768 already falls outside.
    for (const auto& c : cases)
        EXPECT_EQ(IsStoredRectUsable(c.rect, 1024, 768), c.usable)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    // 0, 0xFFFFFFFF and 0x80000000 fall back to a width of 100, while 37 is kept as stored.
    EXPECT_EQ(ColumnWidthFromStored(0xFFFFFFFF), 100);
    EXPECT_EQ(ColumnWidthFromStored(0), 100);
    EXPECT_EQ(ColumnWidthFromStored(0x80000000), 100);
    EXPECT_EQ(ColumnWidthFromStored(37), 37);
}

TEST(Paths, LongPathsAreRefusedNotCut) {
    const std::wstring folder = L"C:\\" + std::wstring(240, L'к');
    EXPECT_TRUE(FitsPathLimit(folder, std::wstring(15, L'a')));  // 243 + 1 + 15 = 259
    EXPECT_FALSE(FitsPathLimit(folder, std::wstring(16, L'a'))); // 260
    // No separator is added when the folder already ends with one.
    EXPECT_EQ(JoinFolderAndName(L"C:\\", L"a.wav"), L"C:\\a.wav");
    EXPECT_EQ(JoinFolderAndName(L"C:\\x", L"a.wav"), L"C:\\x\\a.wav");
}

TEST(Paths, UnrolledNameTakesTheWaveExtension) {
    // The last extension is replaced whatever its case. A name without one gets .wav appended, and
    // a name already ending in .wav stays as it is.
    EXPECT_EQ(UnrolledFileName(L"song.rng"), L"song.wav");
    EXPECT_EQ(UnrolledFileName(L"a.b.RNG"), L"a.b.wav");
    EXPECT_EQ(UnrolledFileName(L"noext"), L"noext.wav");
    EXPECT_EQ(UnrolledFileName(L"ring.wav"), L"ring.wav");
}

} // namespace
} // namespace rovik
