// SPDX-License-Identifier: GPL-3.0-or-later
// The choices Solmira keeps between runs: where they live, that they come
// back, that a damaged file costs only a warning and is left alone, and that
// the command line overrides them for one run without saving.

#include "platform/screen/services/CommandLine.h"
#include "platform/screen/services/SettingsFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the settings file and the command line parser against a real file in a temporary
// configuration folder. The fixture points XDG_CONFIG_HOME there before a test asks for path(), so
// SetUp must come first. Tests either write raw bytes or save through setValue, then open a new
// SettingsFile to stand for the next run, and compare values, standard error and the bytes on
// disk. parse feeds the same settings object to the command line, which shows how saved choices
// and arguments combine.
std::string contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void write(const std::string& path, const std::string& bytes)
{
    // The temporary folder starts out empty, so the folder that holds the settings file has to be
    // made before the stream can open it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before the caller opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every test has a configuration folder of its own, so none reads or writes
// the user's real settings.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // The third argument replaces a value already set in the environment, so a developer's own
        // XDG_CONFIG_HOME does not win over the temporary folder.
        setenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    std::string path() const { return platform::SettingsFile::standardPath(); }

    // A run's settings, with what it said on standard error.
    std::unique_ptr<platform::SettingsFile> open(std::string& warning)
    {
        ::testing::internal::CaptureStderr();
        // Only the constructor runs between capture and release, so a warning about a bad file
        // must be given while it is being opened to be seen here.
        auto settings = std::make_unique<platform::SettingsFile>(path());
        warning = ::testing::internal::GetCapturedStderr();
        return settings;
    }

    platform::CommandLineResult parse(std::vector<std::string> arguments, platform::SettingsFile& saved, std::string& err)
    {
        // The program name takes the first place, as in a real argv. It must go in before the
        // pointers are collected, because inserting moves the strings and would leave the pointers
        // dangling.
        arguments.insert(arguments.begin(), "solmira");
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        // argv ends with a null pointer that is not counted: for no arguments the count is 1 while
        // the vector holds two entries.
        argv.push_back(nullptr);
        ::testing::internal::CaptureStderr();
        platform::CommandLineResult result = platform::parseCommandLine(int(arguments.size()), argv.data(), &saved);
        err = ::testing::internal::GetCapturedStderr();
        return result;
    }

    QTemporaryDir m_home;
};

TEST_F(Settings, LiveInTheSolmiraFolderOfTheConfigurationHome)
{
    EXPECT_EQ(path(), m_home.path().toStdString() + "/Solmira/solmira.conf");
}

TEST_F(Settings, WrittenValuesComeBackInTheNextRun)
{
    std::string warning;
    {
        // The inner scope destroys this object before the file is opened again, so the values
        // below come from disk and not from memory.
        auto settings = open(warning);
        EXPECT_FALSE(std::filesystem::exists(path())) << "reading made a file";
        EXPECT_EQ(settings->value("latency"), std::nullopt);
        ASSERT_TRUE(settings->setValue("latency", "low"));
        ASSERT_TRUE(settings->setValue("output", "JACK Audio Connection Kit: system"));
        ASSERT_TRUE(settings->setValue("records/lastChosen", "/home/dj/Music/Solmira/a b.wav"));
    }
    auto next = open(warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(next->value("latency"), "low");
    EXPECT_EQ(next->value("output"), "JACK Audio Connection Kit: system");
    EXPECT_EQ(next->value("records/lastChosen"), "/home/dj/Music/Solmira/a b.wav");
    EXPECT_NE(contents(path()).find("latency=low"), std::string::npos) << "a person can read and edit the file";
}

struct DamagedCase {
    const char* what;
    std::string bytes;
};

TEST_F(Settings, ADamagedFileGivesOneLineAndTheDefaultsAndStaysAsItIsUntilAChoiceChanges)
{
    // Bytes containing a NUL are given with an explicit length, since a string made from the bare
    // literal would stop at the NUL. In the last case "latency=low" is 11 bytes, and the NUL and
    // the newline make 13.
    const DamagedCase cases[] = {
        { "random bytes", std::string("\x8f\x00\xff[latency=low\n\xc3(", 14) },
        { "a section never closed", "latency=low\n[window\nx=3\n" },
        { "text with a NUL", std::string("latency=low\0\n", 13) },
    };
    for (const DamagedCase& damaged : cases) {
        SCOPED_TRACE(damaged.what);
        write(path(), damaged.bytes);
        std::string warning;
        auto settings = open(warning);
        EXPECT_FALSE(settings->wasReadable());
        // Counting newlines proves the warning is a single line; a second message or a wrapped one
        // would make it 2.
        EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
        EXPECT_NE(warning.find(path()), std::string::npos) << warning;
        EXPECT_EQ(settings->value("latency"), std::nullopt);

        std::string err;
        platform::CommandLineResult result = parse({}, *settings, err);
        EXPECT_TRUE(result.run);
        // The file supplied no latency and no argument was given, so this is the parser's own
        // default.
        EXPECT_EQ(result.options.latency, platform::LatencyMode::low);
        EXPECT_EQ(err, "") << "the warning is given once";
        // The object is destroyed before the bytes are compared, so a save made on destruction
        // would show up as well.
        settings.reset();
        EXPECT_EQ(contents(path()), damaged.bytes) << "rewritten though nothing changed";

        settings = open(warning);
        ASSERT_TRUE(settings->setValue("output", "ALSA: default"));
        // The object that made the change is still alive here, so setValue must have put the new
        // file on disk by the time it returned. The empty warning shows that the damaged content
        // has been replaced by something readable.
        auto next = open(warning);
        EXPECT_EQ(warning, "");
        EXPECT_EQ(next->value("output"), "ALSA: default");
        EXPECT_EQ(next->value("latency"), std::nullopt) << "nothing of the damaged file is kept: " << contents(path());
    }
}

TEST_F(Settings, AFileThatCannotBeReadGivesTheDefaults)
{
    // A folder where the file should be: unreadable even for root.
    std::filesystem::create_directories(path());
    std::string warning;
    auto settings = open(warning);
    EXPECT_FALSE(settings->wasReadable());
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    EXPECT_EQ(settings->value("latency"), std::nullopt);
    // The folder must still be there: falling back to the defaults may not remove or replace what
    // stands in the file's place.
    EXPECT_TRUE(std::filesystem::is_directory(path()));
}

TEST_F(Settings, TheCommandLineOverridesThemForOneRunAndSavesNothing)
{
    write(path(), "latency=low\noutput=ALSA: pulse\n");
    const std::string before = contents(path());
    std::string warning;
    auto settings = open(warning);

    std::string err;
    platform::CommandLineResult saved = parse({}, *settings, err);
    ASSERT_TRUE(saved.run) << err;
    EXPECT_EQ(saved.options.latency, platform::LatencyMode::low);
    EXPECT_EQ(saved.options.output, "ALSA: pulse");

    // Covers both spellings of an option, the value as an argument of its own and the value after
    // an equals sign.
    platform::CommandLineResult overridden = parse({ "--latency", "standard", "--output=JACK" }, *settings, err);
    ASSERT_TRUE(overridden.run) << err;
    EXPECT_EQ(overridden.options.latency, platform::LatencyMode::standard);
    EXPECT_EQ(overridden.options.output, "JACK");

    platform::CommandLineResult oneOfTwo = parse({ "--output", "JACK" }, *settings, err);
    EXPECT_EQ(oneOfTwo.options.latency, platform::LatencyMode::low) << "the other choice stays the saved one";
    EXPECT_EQ(oneOfTwo.options.output, "JACK");
    // Compared after all three parses, so a save made by any of them would be noticed.
    EXPECT_EQ(contents(path()), before);
}

TEST_F(Settings, ASavedValueNoOptionTakesIsDroppedWithOneLineAndTheRestKept)
{
    write(path(), "latency=fast\noutput=ALSA: pulse\n");
    std::string warning;
    auto settings = open(warning);
    // The file itself is well formed, so opening it says nothing. The value is judged only when
    // the command line is parsed, which is where the one line of warning comes from.
    EXPECT_EQ(warning, "");

    std::string err;
    platform::CommandLineResult result = parse({}, *settings, err);
    ASSERT_TRUE(result.run) << err;
    EXPECT_EQ(result.options.latency, platform::LatencyMode::low);
    EXPECT_EQ(result.options.output, "ALSA: pulse");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("latency"), std::string::npos) << err;
    // Rejecting the value leaves the file as it was; it goes only when another value is saved.
    EXPECT_EQ(contents(path()), "latency=fast\noutput=ALSA: pulse\n");

    // The next change writes the file without the value that could not be used.
    ASSERT_TRUE(settings->setValue("output", "JACK"));
    EXPECT_EQ(contents(path()).find("fast"), std::string::npos) << contents(path());
}

TEST_F(Settings, HelpSaysWhereTheyLiveAndThatAnOptionIsForOneRun)
{
    std::string warning;
    auto settings = open(warning);
    std::vector<std::string> arguments { "solmira", "--help" };
    // Built by hand instead of with parse(), because help is read from standard output and parse()
    // captures standard error.
    std::vector<char*> argv { arguments[0].data(), arguments[1].data(), nullptr };
    ::testing::internal::CaptureStdout();
    platform::parseCommandLine(2, argv.data(), settings.get());
    const std::string help = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(help.find("$XDG_CONFIG_HOME/Solmira/solmira.conf"), std::string::npos);
    EXPECT_NE(help.find("holds for that run only and is not saved"), std::string::npos);
}

}
