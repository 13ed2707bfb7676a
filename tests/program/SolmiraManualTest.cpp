// SPDX-License-Identifier: GPL-3.0-or-later
// The manual page and the README describe the program that is built: every
// option that --help lists and every shortcut it names is in both.

#include "tests/program/ProgramRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string contents(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string help()
{
    program::Finished finished = program::runProgram(SOLMIRA_PROGRAM, { "--help" }, program::withoutDisplay(), 60);
    EXPECT_EQ(finished.exitCode, 0);
    return finished.out;
}

// The long options --help lists, as "--name".
std::set<std::string> options(const std::string& text)
{
    std::set<std::string> found;
    std::istringstream lines(text);
    std::string line;
    std::regex option("^  (?:-\\w, )?(--[a-z-]+)");
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, option))
            found.insert(match[1]);
    }
    return found;
}

// The keys of the help's keyboard section: the first column of its lines.
std::set<std::string> shortcutKeys(const std::string& text)
{
    std::set<std::string> keys;
    std::istringstream lines(text.substr(text.find("Keyboard:")));
    std::string line;
    std::regex entry("^  (\\S(?:.*?\\S)?)\\s{2,}\\S");
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, entry))
            keys.insert(match[1]);
    }
    return keys;
}

// The manual's roff escapes a minus as "\-".
std::string inRoff(std::string text)
{
    std::string escaped;
    for (char c : text)
        escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    return escaped;
}

TEST(SolmiraManual, TheManualPageAndTheReadmeListEveryOptionAndShortcut)
{
    const std::string listed = help();
    const std::string manual = contents(SOLMIRA_SOURCE_DIR "/desktop/solmira.1");
    const std::string readme = contents(SOLMIRA_SOURCE_DIR "/README.md");
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(readme.empty());

    const std::set<std::string> longOptions = options(listed);
    EXPECT_GE(longOptions.size(), 6u);
    for (const std::string& option : longOptions)
        EXPECT_NE(manual.find(inRoff(option)), std::string::npos) << option << " is not in the manual page";

    const std::set<std::string> keys = shortcutKeys(listed);
    EXPECT_EQ(keys.size(), 8u);
    for (const std::string& key : keys) {
        // "3, 4" is ".BR 3 \", \" 4" in roff; each key name on its own.
        std::istringstream names(std::regex_replace(key, std::regex(",|\\.\\.\\."), " "));
        std::string name;
        while (names >> name) {
            EXPECT_NE(manual.find(name), std::string::npos) << name << " is not in the manual page";
            EXPECT_NE(readme.find("| " + key + " |"), std::string::npos) << key << " is not in the README";
        }
    }
}

// `text` with every run of white space one space.
std::string oneLine(const std::string& text)
{
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The words after "the" in what `text` says is chosen on the settings
// screen: from its last paragraph start (`paragraphStart`) before it.
std::string settingsChoices(const std::string& text, const std::string& paragraphStart)
{
    const std::string flat = oneLine(text);
    const size_t chosen = flat.find(" chosen on the settings screen");
    if (chosen == std::string::npos)
        return {};
    const size_t from = flat.rfind(paragraphStart, chosen);
    return flat.substr(from == std::string::npos ? 0 : from, chosen - (from == std::string::npos ? 0 : from));
}

// The choices the settings screen keeps, as --help names them ("the
// output", ...), are those the manual page and the README say it keeps.
TEST(SolmiraManual, TheManualPageAndTheReadmeNameEveryChoiceTheSettingsScreenKeeps)
{
    const std::string named = settingsChoices(help(), "Settings:");
    std::set<std::string> choices;
    const std::regex choice("[Tt]he ([a-z]+)");
    for (auto match = std::sregex_iterator(named.begin(), named.end(), choice); match != std::sregex_iterator(); ++match)
        choices.insert((*match)[1]);
    EXPECT_GE(choices.size(), 4u) << named;

    const std::string manual = settingsChoices(contents(SOLMIRA_SOURCE_DIR "/desktop/solmira.1"), ".PP");
    const std::string readme = oneLine(contents(SOLMIRA_SOURCE_DIR "/README.md"));
    const size_t settings = readme.find("**Settings.**");
    ASSERT_NE(settings, std::string::npos);
    const std::string readmeSettings = readme.substr(settings, readme.find("**", settings + 14) - settings);
    for (const std::string& name : choices) {
        EXPECT_NE(manual.find(name), std::string::npos) << name << " is not in the manual page's settings: " << manual;
        EXPECT_NE(readmeSettings.find(name), std::string::npos) << name << " is not in the README's settings";
    }
}

}
