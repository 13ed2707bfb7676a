// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/Label.h"
#include "platform/screen/TextLayout.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Widths are given by the text that must just fit, so the cases hold for any
// font the system picks.
float widthOf(const std::string& text, Font font)
{
    // The extra unit keeps rounding from wrapping a text that should just fit.
    return static_cast<float>(QFontMetricsF(TextLayout::qtFont(font)).horizontalAdvance(QString::fromStdString(text))) + 1;
}

struct LineCase {
    // Holds the row's own source line, which SCOPED_TRACE prints so that a failure points at its
    // row in the table.
    int line;
    std::string text;
    // The label is made just wide enough for this text, which need not be the start of the text
    // shown.
    std::string widthFits;
    LineBreakMode mode;
    int numberOfLines;
    // The label's height, counted in lines of its own font; together with numberOfLines it limits
    // how many lines are shown.
    int linesOfHeight;
    std::vector<std::string> expected;
};

TEST(LabelLines, AreWrappedToTheWidthAndCutAtTheLineCount)
{
    // In the first row the text is twice as long as the width allows, so it breaks after the first
    // "beta", and the space at the break shows up in neither line. CharacterWrap may break inside
    // a word instead: "alpha beta" in the width of "alpha b" leaves "eta" for the second line.
    const std::vector<LineCase> cases = {
        { __LINE__, "alpha beta alpha beta", "alpha beta", LineBreakMode::WordWrap, 2, 5, { "alpha beta", "alpha beta" } },
        { __LINE__, "alpha beta alpha beta", "alpha beta", LineBreakMode::WordWrap, 1, 5, { "alpha beta" } },
        { __LINE__, "alpha beta alpha beta alpha beta", "alpha beta", LineBreakMode::WordWrap, 2, 5, { "alpha beta", "alpha beta" } },
        // 0 lines: as many as the height holds.
        { __LINE__, "alpha beta alpha beta alpha beta", "alpha beta", LineBreakMode::WordWrap, 0, 2, { "alpha beta", "alpha beta" } },
        { __LINE__, "alpha beta alpha beta", "alpha beta", LineBreakMode::WordWrap, 0, 5, { "alpha beta", "alpha beta" } },
        // The line count never beats the height.
        { __LINE__, "alpha beta alpha beta alpha beta", "alpha beta", LineBreakMode::WordWrap, 10, 1, { "alpha beta" } },
        // Explicit line breaks, empty lines kept: the transfer screen's text.
        { __LINE__, "open this:\n\nhttp://10.0.0.2:8080/", "http://10.0.0.2:8080/", LineBreakMode::WordWrap, 10, 5,
          { "open this:", "", "http://10.0.0.2:8080/" } },
        // A word longer than the line is broken inside.
        { __LINE__, "abcdefghijklmnop", "abcdefgh", LineBreakMode::WordWrap, 0, 5, { "abcdefgh", "ijklmnop" } },
        { __LINE__, "alpha beta", "alpha b", LineBreakMode::CharacterWrap, 0, 5, { "alpha b", "eta" } },
        { __LINE__, "alpha beta gamma", "alpha beta", LineBreakMode::Clip, 1, 5, { "alpha beta" } },
        { __LINE__, "alpha beta gamma", "alpha beta gamma", LineBreakMode::TruncateTail, 1, 5, { "alpha beta gamma" } },
        { __LINE__, "", "alpha", LineBreakMode::WordWrap, 0, 5, {} },
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        Label label;
        // A layout of a single space is enough to learn the line height of the label's font.
        float lineHeight = TextLayout(" ", label.font(), 100, c.mode, 1).lineHeight();
        // The spare unit of height lets the last line fit despite rounding, yet is too little for
        // another: with linesOfHeight 2 there is room for two lines and not three.
        label.setFrame({ 0, 0, widthOf(c.widthFits, label.font()), lineHeight * static_cast<float>(c.linesOfHeight) + 1 });
        label.setText(c.text);
        label.setLineBreakMode(c.mode);
        label.setNumberOfLines(c.numberOfLines);
        EXPECT_EQ(label.displayedLines(), c.expected);
    }
}

struct TruncationCase {
    int line;
    LineBreakMode mode;
    int numberOfLines;
    // The lines expected before the truncated one, compared in full. The last line is checked only
    // by its two ends, because how many letters remain around the ellipsis depends on the font.
    std::vector<std::string> wholeLines;
    std::string lastStartsWith;
    std::string lastEndsWith;
};

TEST(LabelLines, TruncatedLastLineCarriesTheEllipsisWhereTheModeSays)
{
    // One character on screen but three bytes in UTF-8; the comparisons below work on bytes.
    const std::string ellipsis = "\u2026";
    const std::vector<TruncationCase> cases = {
        { __LINE__, LineBreakMode::TruncateTail, 1, {}, "alpha", ellipsis },
        { __LINE__, LineBreakMode::TruncateHead, 1, {}, ellipsis, "zeta" },
        { __LINE__, LineBreakMode::TruncateMiddle, 1, {}, "al", "ta" },
        { __LINE__, LineBreakMode::TruncateTail, 2, { "alpha beta" }, "gamma", ellipsis },
    };
    for (const TruncationCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The text is far wider than "alpha beta", so each case has to cut something. With two
        // lines the first holds "alpha beta" whole, and the rest, starting at "gamma", is cut to
        // fit the second.
        Label label({ 0, 0, widthOf("alpha beta", Font {}), 200 });
        label.setText("alpha beta gamma delta epsilon zeta");
        label.setLineBreakMode(c.mode);
        label.setNumberOfLines(c.numberOfLines);
        std::vector<std::string> lines = label.displayedLines();
        // Has to stop the test on failure, since back() and end() - 1 below need at least one
        // line.
        ASSERT_EQ(lines.size(), c.wholeLines.size() + 1);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), c.wholeLines);
        const std::string& last = lines.back();
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for a prefix.
        EXPECT_EQ(last.rfind(c.lastStartsWith, 0), 0u) << last;
        // The length is compared first because the subtraction is unsigned and would wrap round
        // for a line shorter than the expected ending.
        EXPECT_TRUE(last.size() >= c.lastEndsWith.size()
                    && last.compare(last.size() - c.lastEndsWith.size(), std::string::npos, c.lastEndsWith) == 0) << last;
        // In the middle mode neither end is the ellipsis, so only this check finds it there.
        EXPECT_NE(last.find(ellipsis), std::string::npos) << last;
        // Takes off the unit widthOf adds, leaving the line's measured width.
        EXPECT_LE(widthOf(last, label.font()) - 1, label.bounds().width()) << last;
    }
}

TEST(Label, TakesNoTouchesByDefault)
{
    EXPECT_FALSE(Label().isUserInteractionEnabled());
}

}
