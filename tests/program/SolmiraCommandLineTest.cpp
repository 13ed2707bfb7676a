// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a person starts it from a terminal, where there may be no
// display at all: help and version answer anyway, a wrong argument ends
// with status 2, and a missing display is said in one line with status 1,
// never a core dump.

#include "tests/program/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr double generousSeconds = 60;

program::Finished solmira(const std::vector<std::string>& arguments, const program::Environment& environment)
{
    return program::runProgram(SOLMIRA_PROGRAM, arguments, environment, generousSeconds);
}

size_t lines(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(SolmiraCommandLine, HelpAndVersionAnswerWithoutADisplay)
{
    program::Finished help = solmira({ "--help" }, program::withoutDisplay());
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Usage: solmira [options]\n", 0), 0u);
    EXPECT_NE(help.out.find("Keyboard:"), std::string::npos);
    EXPECT_EQ(help.err, "");

    program::Finished version = solmira({ "--version" }, program::withoutDisplay());
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "solmira " SOLMIRA_VERSION "\n");
}

TEST(SolmiraCommandLine, AWrongArgumentEndsWithStatusTwoWithoutADisplay)
{
    program::Finished wrong = solmira({ "--bogus" }, program::withoutDisplay());
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.err.rfind("solmira: unknown option '--bogus'\nUsage: solmira [options]\n", 0), 0u) << wrong.err;
}

TEST(SolmiraCommandLine, WithoutADisplayItSaysSoInOneLineAndEndsWithStatusOne)
{
    struct Case {
        const char* what;
        program::Environment environment;
        const char* line;
    };
    program::Environment unreachable = program::withoutDisplay();
    // A display number no server listens on.
    unreachable.set["DISPLAY"] = ":31987";
    program::Environment waylandGone = program::withoutDisplay();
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
        EXPECT_FALSE(started.timedOut);
        EXPECT_EQ(started.signal, 0) << "ended by signal " << started.signal;
        EXPECT_EQ(started.exitCode, 1);
        EXPECT_EQ(started.err, c.line);
        EXPECT_EQ(lines(started.err), 1u);
        EXPECT_EQ(started.out, "");
    }
}

}
