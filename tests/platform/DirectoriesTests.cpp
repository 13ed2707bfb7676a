// SPDX-License-Identifier: GPL-3.0-or-later
// The defaults are read before any test points the directories elsewhere:
// the override holds for the rest of the process, so it comes last.

#include "platform/screen/services/Directories.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;

namespace {

// Checks which folders the program uses for its music and resources, first by the built-in rules
// and then with both replaced. The helper follows the kernel's link to the running binary, so the
// expected resource paths hold wherever the test program is built. The tests share state that
// lasts for the whole process, namely the environment and the override, and so depend on running
// in the order written.
std::filesystem::path executableDirectory()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

}

TEST(Directories, MusicDirectoryIsSolmiraInTheMusicFolderAndIsMadeWhenMissing)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit().constData(), 1);
    std::string music = musicDirectory();
    EXPECT_EQ(home.filePath("Music/Solmira").toStdString(), music);
    EXPECT_TRUE(QDir(QString::fromStdString(music)).exists());
}

TEST(Directories, ResourceDirectoryIsBesideTheProgramInABuildTreeElseUnderThePrefix)
{
    std::filesystem::path beside = executableDirectory() / "resources";
    ASSERT_FALSE(std::filesystem::exists(beside)) << "left over from an earlier run";
    EXPECT_EQ((executableDirectory().parent_path() / "share" / "solmira").string(), resourceDirectory());
    // The same call must now give another answer, so the folder is looked for again and the first
    // result is not simply kept.
    std::filesystem::create_directory(beside);
    EXPECT_EQ(beside.string(), resourceDirectory());
    // Left in place, the folder would fail the assertion at the top of the next run.
    std::filesystem::remove(beside);
}

TEST(Directories, OverrideReplacesBoth)
{
    overrideDirectories("/tmp/music-here", "/tmp/resources-here");
    EXPECT_EQ("/tmp/music-here", musicDirectory());
    EXPECT_EQ("/tmp/resources-here", resourceDirectory());
    overrideDirectories("", "/tmp/resources-here");
    EXPECT_EQ("", musicDirectory()) << "no music directory at all";
}
