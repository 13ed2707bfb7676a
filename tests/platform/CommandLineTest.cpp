// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as a person types it: what each choice gives the
// program, and what a wrong one says. Needs no application object.

#include "platform/screen/services/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One run of the parser: its result, with whatever it wrote to standard output and standard error
// kept apart so that a test can tell which stream was used.
struct Parsed {
    platform::CommandLineResult result;
    std::string out;
    std::string err;
};

// Builds argc and argv as main would receive them. The vector is taken by value because argv needs
// writable characters, and it ends with this call, so a result that merely pointed into it would
// dangle by the time a test reads it.
Parsed parse(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "solmira");
    std::vector<char*> argv;
    // The pointers lead into the strings themselves, so the vector must not grow or change from
    // here on; the program's name therefore goes in first.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // argv ends in a null pointer that argc does not count: for "--latency low", argc is 3 and
    // argv holds 4 entries.
    argv.push_back(nullptr);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Parsed parsed;
    // Runs between the start and the end of both captures. GoogleTest allows one capture per
    // stream at a time, so each has to be collected before the next parse.
    parsed.result = platform::parseCommandLine(static_cast<int>(arguments.size()), argv.data());
    parsed.out = ::testing::internal::GetCapturedStdout();
    parsed.err = ::testing::internal::GetCapturedStderr();
    return parsed;
}

// Text without a line break comes back whole, since find then gives npos and substr takes
// everything.
std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

TEST(CommandLine, NoArgumentsRunWithTheProgramsOwnChoices)
{
    Parsed parsed = parse({});
    EXPECT_TRUE(parsed.result.run);
    EXPECT_TRUE(parsed.result.options.transferAddress.empty());
    EXPECT_FALSE(parsed.result.options.listOutputs);
    EXPECT_TRUE(parsed.result.options.output.empty());
    EXPECT_EQ(parsed.result.options.latency, platform::LatencyMode::low);
    EXPECT_EQ(parsed.result.options.resampler, platform::ResamplerMode::nearest);
    EXPECT_EQ(parsed.result.options.scratch, platform::ScratchMode::classic);
    // Joined so that a word on either stream fails the test.
    EXPECT_EQ(parsed.out + parsed.err, "");
}

TEST(CommandLine, OptionsReachTheProgram)
{
    // Mixes both ways of giving a value, after a space and after "=". "USB Audio" is one argument,
    // as a shell passes it when quoted.
    Parsed parsed = parse({ "--transfer-address", "127.0.0.2", "--output=USB Audio", "--latency", "low", "--list-outputs" });
    // Stops here on failure and shows the parser's own message, as the options mean little after a
    // refused line.
    ASSERT_TRUE(parsed.result.run) << parsed.err;
    EXPECT_EQ(parsed.result.options.transferAddress, "127.0.0.2");
    EXPECT_EQ(parsed.result.options.output, "USB Audio");
    EXPECT_EQ(parsed.result.options.latency, platform::LatencyMode::low);
    EXPECT_TRUE(parsed.result.options.listOutputs);
    EXPECT_EQ(parse({ "--resampler", "sinc" }).result.options.resampler, platform::ResamplerMode::sinc);
    EXPECT_EQ(parse({ "--resampler=nearest" }).result.options.resampler, platform::ResamplerMode::nearest);
}

TEST(CommandLine, ScratchModeIsChosenByName)
{
    // Vinyl differs from the choice made without arguments, so it can only come from the option.
    EXPECT_EQ(parse({ "--scratch", "vinyl" }).result.options.scratch, platform::ScratchMode::vinyl);
    EXPECT_EQ(parse({ "--scratch=classic" }).result.options.scratch, platform::ScratchMode::classic);
}

TEST(CommandLine, HelpListsTheOptionsAndTheKeyboardAndEnds)
{
    for (const char* asked : { "--help", "-h" }) {
        Parsed parsed = parse({ asked });
        EXPECT_FALSE(parsed.result.run);
        EXPECT_EQ(parsed.result.exitCode, 0);
        EXPECT_EQ(firstLine(parsed.out), "Usage: solmira [options]");
        // Looks for presence, not order. The space after "R" keeps the last letter of a word
        // followed by a bracket, such as "<NAME>", from counting, and "double" has to end its
        // line.
        for (const char* listed : { "--version", "--transfer-address <ADDRESS>", "--list-outputs", "--output <NAME>",
                                    "--latency <MODE>", "--resampler <MODE>", "--scratch <MODE>", "Keyboard:", "Space", "3, 4", "R ", "Up, Down", "0 ",
                                    "double\n", "F1 ... F5" })
            EXPECT_NE(parsed.out.find(listed), std::string::npos) << listed;
        EXPECT_EQ(parsed.err, "");
    }
}

TEST(CommandLine, VersionAnswersAndEnds)
{
    Parsed parsed = parse({ "--version" });
    EXPECT_FALSE(parsed.result.run);
    EXPECT_EQ(parsed.result.exitCode, 0);
    // The version macro must be a string literal, as it is joined to its neighbours at compile
    // time.
    EXPECT_EQ(parsed.out, "solmira " SOLMIRA_VERSION "\n");
}

TEST(CommandLine, AWrongArgumentSaysWhatIsWrongInOneLineThenTheUsage)
{
    // The arguments after the program's name, and the first line expected on standard error,
    // without its line break.
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    // A missing value and an empty one differ: "--transfer-address" alone needs a value, while
    // "--transfer-address=" has one, the empty text, which is then refused as an address. For an
    // unknown option the message leaves out what follows "=".
    const Case cases[] = {
        { { "--bogus" }, "solmira: unknown option '--bogus'" },
        { { "--bogus=3" }, "solmira: unknown option '--bogus'" },
        { { "-x" }, "solmira: unknown option '-x'" },
        { { "--output" }, "solmira: --output needs a value (NAME)" },
        { { "--transfer-address" }, "solmira: --transfer-address needs a value (ADDRESS)" },
        { { "--latency" }, "solmira: --latency needs a value (MODE)" },
        // The next option is not the value of the one before.
        { { "--output", "--latency", "low" }, "solmira: --output needs a value (NAME)" },
        { { "--latency", "fast" }, "solmira: --latency takes 'standard' or 'low', not 'fast'" },
        { { "--resampler" }, "solmira: --resampler needs a value (MODE)" },
        { { "--resampler", "linear" }, "solmira: --resampler takes 'nearest' or 'sinc', not 'linear'" },
        { { "--scratch" }, "solmira: --scratch needs a value (MODE)" },
        { { "--scratch", "--latency", "low" }, "solmira: --scratch needs a value (MODE)" },
        { { "--scratch", "turntablist" }, "solmira: --scratch takes 'classic' or 'vinyl', not 'turntablist'" },
        { { "record.wav" }, "solmira: unexpected argument 'record.wav'" },
        // Only what the server can bind: four numbers of 0 to 255.
        { { "--transfer-address", "banana" },
          "solmira: --transfer-address takes an IPv4 address such as 192.168.1.20, not 'banana'" },
        { { "--transfer-address", "999.1.1.1" },
          "solmira: --transfer-address takes an IPv4 address such as 192.168.1.20, not '999.1.1.1'" },
        { { "--transfer-address=" }, "solmira: --transfer-address takes an IPv4 address such as 192.168.1.20, not ''" },
        { { "--transfer-address", "" }, "solmira: --transfer-address takes an IPv4 address such as 192.168.1.20, not ''" },
        { { "--transfer-address", "192.168.1" },
          "solmira: --transfer-address takes an IPv4 address such as 192.168.1.20, not '192.168.1'" },
        { { "--transfer-address", "::1" }, "solmira: --transfer-address takes an IPv4 address such as 192.168.1.20, not '::1'" },
    };
    for (const Case& c : cases) {
        Parsed parsed = parse(c.arguments);
        SCOPED_TRACE(c.line);
        EXPECT_FALSE(parsed.result.run);
        // 2 sets a wrong command line apart from help and version, which also do not run but end
        // with 0.
        EXPECT_EQ(parsed.result.exitCode, 2);
        // Compares the whole text, so a second complaint would fail too: "-x" gives its one line,
        // then these two.
        EXPECT_EQ(parsed.err, c.line + "\nUsage: solmira [options]\n"
                                       "Try 'solmira --help' for the options and the keyboard shortcuts.\n");
        EXPECT_EQ(parsed.out, "");
    }
}

}
