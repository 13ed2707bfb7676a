// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a person starts it from a terminal, where there may be no
// display at all: help and version answer anyway, a wrong argument ends
// with status 2, and a missing display is said in one line with status 1,
// never a core dump.

#include "tests/program/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Runs the built program as a child process and compares its exit status and what it prints with
// the expected text. Each run goes through solmira(), and each environment starts from
// withoutDisplay(), so no test relies on a screen. The status shows how far a run got: 0 for a
// request that was answered, 2 for a refused argument, 1 for arguments accepted but no window to
// open. The output tests also write an ALSA configuration file first and point the program at it
// through the environment.
constexpr double generousSeconds = 60;

// The time limit is there for a program that hangs: one killed by it has a signal and no exit
// code, so the exitCode comparison in the calling test fails.
program::Finished solmira(const std::vector<std::string>& arguments, const program::Environment& environment)
{
    return program::runProgram(SOLMIRA_PROGRAM, arguments, environment, generousSeconds);
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
size_t lines(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(SolmiraCommandLine, HelpAndVersionAnswerWithoutADisplay)
{
    program::Finished help = solmira({ "--help" }, program::withoutDisplay());
    EXPECT_EQ(help.exitCode, 0) << help.err;
    // rfind from position 0 can match only at the very start, so this is a prefix check: it gives
    // 0 or npos, whatever follows in the help text.
    EXPECT_EQ(help.out.rfind("Usage: solmira [options]\n", 0), 0u);
    EXPECT_NE(help.out.find("Keyboard:"), std::string::npos);
    EXPECT_EQ(help.err, "");

    program::Finished version = solmira({ "--version" }, program::withoutDisplay());
    EXPECT_EQ(version.exitCode, 0) << version.err;
    // The version is joined to its neighbours as adjacent string literals, so SOLMIRA_VERSION has
    // to be defined as a quoted string.
    EXPECT_EQ(version.out, "solmira " SOLMIRA_VERSION "\n");
}

TEST(SolmiraCommandLine, AWrongArgumentEndsWithStatusTwoWithoutADisplay)
{
    program::Finished wrong = solmira({ "--bogus" }, program::withoutDisplay());
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.err.rfind("solmira: unknown option '--bogus'\nUsage: solmira [options]\n", 0), 0u) << wrong.err;
}

TEST(SolmiraCommandLine, ATransferAddressThatIsNoIPv4AddressIsRefusedAtStart)
{
    for (const char* address : { "banana", "999.1.1.1", "" }) {
        SCOPED_TRACE(address);
        program::Finished wrong = solmira({ "--transfer-address", address }, program::withoutDisplay());
        EXPECT_EQ(wrong.exitCode, 2);
        EXPECT_EQ(wrong.err,
            "solmira: --transfer-address takes an IPv4 address such as 192.168.1.20, not '" + std::string(address)
                + "'\nUsage: solmira [options]\nTry 'solmira --help' for the options and the keyboard shortcuts.\n");
    }
}

// A sound system of known outputs, whatever the machine has: ALSA reads
// only the configuration written here, and no JACK server goes by the name.
class SolmiraOutputs : public ::testing::Test {
protected:
    program::Environment withAlsaConfiguration(const std::string& configuration)
    {
        // The process id keeps test processes that run side by side from sharing a file. A second
        // call in the same test overwrites the same file, so TearDown has just one to remove.
        m_configuration = ::testing::TempDir() + "solmira-alsa-" + std::to_string(::getpid()) + ".conf";
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the text is on disk before the program starts.
        std::ofstream(m_configuration) << configuration;
        program::Environment environment = program::withoutDisplay();
        environment.set["ALSA_CONFIG_PATH"] = m_configuration;
        environment.set["JACK_DEFAULT_SERVER"] = "solmira-test-no-such-server";
        return environment;
    }
    void TearDown() override { std::remove(m_configuration.c_str()); }

    // An ALSA device name that leads to no card at all.
    static constexpr const char* noDevice = "pcm.gone { type hw card 99 }\n";
    // One output, ALSA's default, that plays into nothing.
    static constexpr const char* oneDevice = "pcm.!default { type null }\n";

private:
    std::string m_configuration;
};

TEST_F(SolmiraOutputs, ListingSaysWhenNoOutputIsFound)
{
    // Finding no output is still a successful listing. The notice goes to standard error, so
    // standard output holds nothing but device lines.
    program::Finished none = solmira({ "--list-outputs" }, withAlsaConfiguration(noDevice));
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "solmira: no sound output device was found\n");

    // This rewrites the file the first run was given, which is fine because solmira() returns only
    // after that run has been reaped.
    program::Finished one = solmira({ "--list-outputs" }, withAlsaConfiguration(oneDevice));
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.out, "ALSA: default\n");
    EXPECT_EQ(one.err, "");
}

// An unknown name ends with status 2 whether or not there are outputs to suggest; just the wording
// differs. The list is part of the error here, so it goes to standard error, unlike with
// --list-outputs.
TEST_F(SolmiraOutputs, AnOutputNameThatMatchesNothingIsRefusedWithTheList)
{
    program::Finished listed = solmira({ "--output", "nonsense" }, withAlsaConfiguration(oneDevice));
    EXPECT_EQ(listed.exitCode, 2);
    EXPECT_EQ(listed.err, "solmira: no sound output is called 'nonsense'; the outputs are:\n  ALSA: default\n");
    EXPECT_EQ(listed.out, "");

    program::Finished none = solmira({ "--output", "nonsense" }, withAlsaConfiguration(noDevice));
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.err, "solmira: no sound output is called 'nonsense', and no sound output device was found\n");
}

// The three names are the whole listed line, the interface alone in lower case, and the device
// alone.
TEST_F(SolmiraOutputs, AnOutputThatIsThereIsTakenAsListedOrByItsInterface)
{
    // It goes on to open the window, which there is not: status 1, not 2.
    for (const char* name : { "ALSA: default", "alsa", "default" }) {
        SCOPED_TRACE(name);
        program::Finished taken = solmira({ "--output", name }, withAlsaConfiguration(oneDevice));
        EXPECT_EQ(taken.exitCode, 1) << taken.err;
        // Only the start is compared; the reason that follows is checked in full by the test
        // below.
        EXPECT_EQ(taken.err.rfind("solmira: cannot open a window", 0), 0u) << taken.err;
    }
}

TEST(SolmiraCommandLine, WithoutADisplayItSaysSoInOneLineAndEndsWithStatusOne)
{
    // `what` labels a failure, and `line` is the entire expected standard error, its newline
    // included.
    struct Case {
        const char* what;
        program::Environment environment;
        const char* line;
    };
    program::Environment unreachable = program::withoutDisplay();
    // A display number no server listens on.
    unreachable.set["DISPLAY"] = ":31987";
    program::Environment waylandGone = program::withoutDisplay();
    // withoutDisplay() lists this name under `unset`, but entries in `set` are added after that
    // filter, so the value still reaches the program.
    waylandGone.set["QT_QPA_PLATFORM"] = "wayland";
    waylandGone.set["WAYLAND_DISPLAY"] = "no-such-wayland-socket";
    const Case cases[] = {
        { "no display set", program::withoutDisplay(),
          "solmira: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)\n" },
        { "an X display nobody serves", unreachable, "solmira: cannot open a window: cannot reach X display ':31987'\n" },
        { "a Wayland display that is gone", waylandGone,
          "solmira: cannot open a window: cannot reach the Qt platform 'wayland' or Wayland display 'no-such-wayland-socket'\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        program::Finished started = solmira({}, c.environment);
        // Checked before the status so that a hang or a crash is reported as such, and not merely
        // as a missing exit code.
        EXPECT_FALSE(started.timedOut);
        EXPECT_EQ(started.signal, 0) << "ended by signal " << started.signal;
        EXPECT_EQ(started.exitCode, 1);
        EXPECT_EQ(started.err, c.line);
        EXPECT_EQ(lines(started.err), 1u);
        EXPECT_EQ(started.out, "");
    }
}

}
