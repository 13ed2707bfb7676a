// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/RecordNameOrder.h"
#include "library/TTFilePicker.h"

#include "platform/screen/services/Directories.h"
#include "platform/screen/View.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Views animate on the Qt event loop, so the tests keep one application.
QApplication& application()
{
    // QApplication keeps references to argc and argv for as long as it lives, so both are static.
    static int argc = 1;
    static char name[] = "TTFilePickerTest";
    static char* argv[] = { name, nullptr };
    // Made on the first call and never deleted: Qt allows one application object per process at a
    // time, and later tests use the same one.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Keeps the calls in order, so a test can tell three outcomes apart: no call leaves the list
// empty, a cancel adds an entry without a value, and a chosen record adds its path.
struct RecordingDelegate : TTFilePickerDelegate {
    void choseMP3File(const std::optional<std::string>& path) override { choices.push_back(path); }
    std::vector<std::optional<std::string>> choices;
};

// Gives every test its own empty music and resource directories on the real file system and points
// the platform's directory lookup at them. A test puts its files in place before it makes a
// picker, because the picker reads the names once, when it is made.
class RecordLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        // The process id keeps test runs side by side apart, and the test name keeps the tests of
        // one run apart.
        root = fs::temp_directory_path() / ("solmira-library-" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        music = root / "music";
        resources = root / "resources";
        // Process ids come round again, so a directory left by an earlier run may bear this very
        // name.
        fs::remove_all(root);
        fs::create_directories(music);
        fs::create_directories(resources);
        platform::overrideDirectories(music.string(), resources.string());
    }

    void TearDown() override
    {
        // The override is not part of the fixture and would outlast it, so it is pointed elsewhere
        // before the directories it names are deleted.
        platform::overrideDirectories("", SOLMIRA_TEST_RESOURCE_DIR);
        // With an error code, a failed removal is passed over instead of throwing out of the
        // teardown.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // One byte is enough, since these tests go by a file's name and whether it can be read, not by
    // its sound. The temporary stream closes at the end of the statement, so the file is complete
    // on return.
    static void touch(const fs::path& path) { std::ofstream(path) << "x"; }

    // The row that shows `name`; -1 when none does.
    static int rowOf(TTFilePicker& picker, const std::string& name, int occurrence = 0)
    {
        platform::TableView& table = *picker.view();
        for (int row = 0; row < picker.tableViewNumberOfRowsInSection(table, 0); ++row) {
            // The count goes down only on a row whose name matches, because && stops before it
            // otherwise. With occurrence 1, the first match lowers it to 0 and the second match is
            // returned.
            if (picker.tableViewCellForRowAtIndexPath(table, { 0, row })->text() == name && occurrence-- == 0)
                return row;
        }
        return -1;
    }

    // Calls the selection method directly, as the table would for a touched row, so no touch
    // events are needed.
    static void tap(TTFilePicker& picker, int row) { picker.tableViewDidSelectRowAtIndexPath(*picker.view(), { 0, row }); }

    fs::path root;
    fs::path music;
    fs::path resources;
    // The bottom edge lies at 50 + 430 = 480. The positions off the screen in the tests below
    // follow from this: y = 480 below it, and y = -430 above it.
    platform::Rect panel { 0, 50, 320, 430 };
};

TEST_F(RecordLibrary, ListsNamesByTheirLowerCasedLastExtension)
{
    struct Case {
        const char* name;
        bool listed;
    };
    // What follows the last dot decides: "song.wav.txt" counts as txt, and "wav" without a dot has
    // no extension at all.
    const Case cases[] = {
        { "Song.WAV", true }, { "a.AIFF", true }, { "loop.ogg", true }, { "b.aif", true },
        { "take.Ogg", true }, { "song.mp3", false }, { "song.wav.txt", false },
        { "no extension", false }, { "wav", false }, { "song.wave", false },
    };
    for (const Case& c : cases)
        touch(music / c.name);

    std::vector<std::string> names = TTFilePicker::readFileList();

    for (const Case& c : cases) {
        bool found = std::find(names.begin(), names.end(), c.name) != names.end();
        EXPECT_EQ(found, c.listed) << c.name;
    }
    // The loop above looks for the table's names alone; the count also rules out extra or repeated
    // entries.
    EXPECT_EQ(names.size(), 5u);
}

TEST_F(RecordLibrary, ListsTheMusicDirectoryFirstAndKeepsDuplicates)
{
    touch(music / "both.wav");
    touch(resources / "both.wav");
    touch(resources / "demo.ogg");

    std::vector<std::string> names = TTFilePicker::readFileList();

    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "both.wav");
    // "both.wav" must turn up again here, after the music directory's own entry. The rest is
    // sorted first, so that this test does not depend on the order within a directory.
    std::vector<std::string> fromResources(names.begin() + 1, names.end());
    std::sort(fromResources.begin(), fromResources.end());
    EXPECT_EQ(fromResources, (std::vector<std::string> { "both.wav", "demo.ogg" }));
}

TEST_F(RecordLibrary, ListsEachDirectoryAsAPersonReadsIt)
{
    // Plain byte order would put "Track 9" before "a.wav" and "track 10" before "track 2", so
    // these names show whether the listing sorts as a reader would.
    for (const char* name : { "track 10.wav", "Track 9.wav", "b.ogg", "A.aiff", "track 2.wav", "a.wav" })
        touch(music / name);
    for (const char* name : { "Zebra.wav", "éclair.ogg", "demo 1.ogg", "Demo 01.wav" })
        touch(resources / name);

    // In the user's locale, whichever it is: these read alike in all.
    EXPECT_EQ(TTFilePicker::readFileList(),
              (std::vector<std::string> { "A.aiff", "a.wav", "b.ogg", "track 2.wav", "Track 9.wav", "track 10.wav",
                                          "demo 1.ogg", "Demo 01.wav", "éclair.ogg", "Zebra.wav" }));
}

TEST(RecordNameOrder, ReadsNamesAsTheLocaleOrdersWordsAndNumbersByValue)
{
    struct Case {
        // Where the case stands in the table; the check itself sits in a loop and would report the
        // same place for every case.
        int line;
        const char* locale;
        const char* left;
        const char* right;
        // The expected answer to "does left come before right". False covers both a later name and
        // an equal one, as sorting needs a strict order: "same.wav" must not come before itself.
        bool leftFirst;
    };
    const Case cases[] = {
        { __LINE__, "en_GB", "apple.wav", "Banana.wav", true },
        { __LINE__, "en_GB", "Banana.wav", "apple.wav", false },
        { __LINE__, "en_GB", "track 9.wav", "track 10.wav", true },
        { __LINE__, "en_GB", "track 10.wav", "track 9.wav", false },
        { __LINE__, "en_GB", "take 007.wav", "take 8.wav", true },
        { __LINE__, "en_GB", "x99999999999999999999.wav", "x100000000000000000000.wav", true }, // beyond any integer type
        // A name comes before the longer names it begins, whatever its
        // extension.
        { __LINE__, "en_GB", "apple.wav", "Apple 2.wav", true },
        { __LINE__, "en_GB", "Apple 2.wav", "apple.wav", false },
        { __LINE__, "en_GB", "mix.wav", "mix 2.aiff", true },
        { __LINE__, "en_GB", "a", "ab", true },
        { __LINE__, "en_GB", "ab", "a", false },
        // Accented letters stand beside their own letters, not after "z".
        { __LINE__, "en_GB", "Ärger.wav", "Banana.wav", true },
        { __LINE__, "en_GB", "éclair.ogg", "zulu.wav", true },
        { __LINE__, "en_GB", "Überschall.wav", "zulu.wav", true },
        { __LINE__, "en_GB", "Ümlaut.wav", "Unten.wav", true },
        { __LINE__, "en_GB", "eclair.ogg", "éclair.ogg", true },
        { __LINE__, "de_DE", "Ärger.wav", "Banana.wav", true },
        // The locale's own alphabet: Swedish puts Ä after Z.
        { __LINE__, "sv_SE", "zulu.wav", "Ärger.wav", true },
        { __LINE__, "sv_SE", "Ärger.wav", "zulu.wav", false },
        // A system that names no locale still reads accents and numbers.
        { __LINE__, "C", "éclair.ogg", "zulu.wav", true },
        { __LINE__, "C", "Apple 9.wav", "apple 10.wav", true },
        // Names read alike still get a fixed order.
        { __LINE__, "en_GB", "12.wav", "012.wav", false },
        { __LINE__, "en_GB", "012.wav", "12.wav", true },
        { __LINE__, "en_GB", "B.wav", "b.wav", true },
        { __LINE__, "en_GB", "b.wav", "B.wav", false },
        { __LINE__, "en_GB", "same.wav", "same.wav", false },
    };
    for (const Case& c : cases) {
        // The collator is made for one locale, so every case gets an order of its own.
        const RecordNameOrder order { platform::TextCollator(c.locale) };
        EXPECT_EQ(order(c.left, c.right), c.leftFirst) << "line " << c.line << ": " << c.left << " / " << c.right;
    }
}

TEST_F(RecordLibrary, ListsASubdirectoryNamedLikeARecordAndChoosesIt)
{
    // Listing goes by name and does not ask whether the entry is a regular file, so a directory
    // called "loops.wav" gets a row.
    fs::create_directory(music / "loops.wav");
    // Declared before the picker, which is given its address, so that it is destroyed after it.
    RecordingDelegate owner;
    TTFilePicker picker(panel, &owner);

    tap(picker, rowOf(picker, "loops.wav"));

    ASSERT_EQ(owner.choices.size(), 1u);
    EXPECT_EQ(owner.choices[0], (music / "loops.wav").string());
}

TEST_F(RecordLibrary, AbsentOrUnlistableDirectoriesContributeNothing)
{
    touch(resources / "demo.wav");
    // An empty path stands for having no music directory. The names from the resource directory
    // can still be read, but fileList() then gives no value.
    platform::overrideDirectories("", resources.string());
    EXPECT_EQ(TTFilePicker::readFileList(), std::vector<std::string> { "demo.wav" });
    EXPECT_FALSE(TTFilePicker::fileList().has_value());

    // Here the music directory exists but is empty, and the resource directory is missing. The
    // result is a list with nothing in it, which is different from no list.
    platform::overrideDirectories(music.string(), (root / "missing").string());
    EXPECT_TRUE(TTFilePicker::readFileList().empty());
    ASSERT_TRUE(TTFilePicker::fileList().has_value());
    EXPECT_TRUE(TTFilePicker::fileList()->empty());
}

TEST_F(RecordLibrary, FileListIsTheListOfBothDirectories)
{
    touch(music / "mine.aiff");
    touch(resources / "demo.wav");
    // An optional equals a plain list only when it holds a value, so this also checks that there
    // is one.
    EXPECT_EQ(TTFilePicker::fileList(), TTFilePicker::readFileList());
    EXPECT_EQ(TTFilePicker::musicDirectory(), music.string());
}

TEST_F(RecordLibrary, SlidesInFromBelowTheFrameWithOneRowPerRecord)
{
    touch(music / "mine.aiff");
    touch(resources / "demo.wav");
    RecordingDelegate owner;
    TTFilePicker picker(panel, &owner);

    // The frame is already the resting place, while the presentation frame is where the list is
    // seen: just under the panel's bottom edge, before the slide has begun.
    EXPECT_EQ(picker.view()->frame(), panel);
    EXPECT_EQ(picker.view()->presentationFrame(), platform::Rect(0, 480, 320, 430));
    EXPECT_EQ(picker.tableViewNumberOfRowsInSection(*picker.view(), 0), 2);
    EXPECT_EQ(picker.view()->numberOfRows(), 2);
    EXPECT_GE(rowOf(picker, "mine.aiff"), 0);
    EXPECT_GE(rowOf(picker, "demo.wav"), 0);
}

TEST_F(RecordLibrary, ReadsTheNamesOnceWhenTheListIsMade)
{
    RecordingDelegate owner;
    TTFilePicker picker(panel, &owner);
    // Added after the picker was made, so it must not show up as a row.
    touch(music / "late.wav");
    EXPECT_EQ(picker.tableViewNumberOfRowsInSection(*picker.view(), 0), 0);
}

TEST_F(RecordLibrary, ChoosingEitherDuplicateYieldsTheMusicDirectorysPath)
{
    touch(music / "both.wav");
    touch(resources / "both.wav");
    // A choice sends the list off the screen, so each of the two rows is tried on a fresh picker.
    for (int occurrence : { 0, 1 }) {
        RecordingDelegate owner;
        TTFilePicker picker(panel, &owner);
        tap(picker, rowOf(picker, "both.wav", occurrence));
        ASSERT_EQ(owner.choices.size(), 1u);
        // The second row came from the resource directory, yet it gives the music path: the file
        // is looked up by name when tapped, music directory first.
        EXPECT_EQ(owner.choices[0], (music / "both.wav").string());
        EXPECT_EQ(picker.view()->frame(), platform::Rect(0, -430, 320, 430)) << "slides out above";
    }
}

TEST_F(RecordLibrary, FallsBackToTheResourceDirectoryWhenTheMusicCopyIsGone)
{
    touch(music / "both.wav");
    touch(resources / "both.wav");
    RecordingDelegate owner;
    TTFilePicker picker(panel, &owner);
    // The name was read before the file went, so its row is still there to be tapped.
    fs::remove(music / "both.wav");

    tap(picker, rowOf(picker, "both.wav"));

    ASSERT_EQ(owner.choices.size(), 1u);
    EXPECT_EQ(owner.choices[0], (resources / "both.wav").string());
}

TEST_F(RecordLibrary, FallsBackToTheResourceDirectoryWhenTheMusicCopyIsUnreadable)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    touch(music / "both.wav");
    touch(resources / "both.wav");
    // Listing needs no access to the file itself, so the row still appears. Teardown can delete
    // the file as well, since that takes rights on the directory.
    fs::permissions(music / "both.wav", fs::perms::none);
    RecordingDelegate owner;
    TTFilePicker picker(panel, &owner);

    tap(picker, rowOf(picker, "both.wav"));

    ASSERT_EQ(owner.choices.size(), 1u);
    EXPECT_EQ(owner.choices[0], (resources / "both.wav").string());
}

TEST_F(RecordLibrary, ARecordReadableNowhereIsReportedAndTheListStays)
{
    touch(music / "gone.wav");
    RecordingDelegate owner;
    TTFilePicker picker(panel, &owner);
    // Gives the list a parent, so that the last check can show it was not taken off the screen.
    platform::View owners(platform::Rect(0, 0, 320, 480));
    owners.addSubview(picker.view());
    fs::remove(music / "gone.wav");

    ::testing::internal::CaptureStdout();
    tap(picker, rowOf(picker, "gone.wav"));
    std::string printed = ::testing::internal::GetCapturedStdout();

    // The message names the resource path, the last place tried.
    EXPECT_EQ(printed, "TTFilePicker: couldn't access '" + (resources / "gone.wav").string() + "'!\n");
    // A failed choice makes no call at all, unlike a cancel, which reports an entry without a
    // value.
    EXPECT_TRUE(owner.choices.empty());
    EXPECT_EQ(picker.view()->frame(), panel);
    EXPECT_EQ(picker.view()->superview(), &owners);
}

TEST_F(RecordLibrary, WithoutAMusicDirectoryOnlyTheResourceDirectoryIsTried)
{
    touch(resources / "demo.wav");
    platform::overrideDirectories("", resources.string());
    RecordingDelegate owner;
    TTFilePicker picker(panel, &owner);

    tap(picker, rowOf(picker, "demo.wav"));

    ASSERT_EQ(owner.choices.size(), 1u);
    EXPECT_EQ(owner.choices[0], (resources / "demo.wav").string());
}

TEST_F(RecordLibrary, AnEmptyLibraryIsLeftByCancel)
{
    RecordingDelegate owner;
    TTFilePicker picker(panel, &owner);
    EXPECT_EQ(picker.tableViewNumberOfRowsInSection(*picker.view(), 0), 0);

    picker.cancel();

    ASSERT_EQ(owner.choices.size(), 1u);
    // Cancelling uses the same delegate call as choosing, with no path in it.
    EXPECT_FALSE(owner.choices[0].has_value());
    EXPECT_EQ(picker.view()->frame(), platform::Rect(0, -430, 320, 430));
}

TEST_F(RecordLibrary, ReleasingTheListTakesItOffTheScreen)
{
    platform::View owners(platform::Rect(0, 0, 320, 480));
    RecordingDelegate owner;
    auto picker = std::make_unique<TTFilePicker>(panel, &owner);
    // This second hold keeps the table alive once the picker is gone, so that its parent can still
    // be asked for.
    std::shared_ptr<platform::TableView> table = picker->view();
    owners.addSubview(table);

    picker.reset();

    // Both ends of the link are checked: the table has no parent, and the parent no longer lists
    // it.
    EXPECT_EQ(table->superview(), nullptr);
    EXPECT_TRUE(owners.subviews().empty());
}

}
