// SPDX-License-Identifier: GPL-3.0-or-later
// A name set inside a round record label: broken between words, each line
// inside the circle, shortened with "…" only when it cannot fit.

#include "platform/screen/RoundLabel.h"
#include "platform/screen/TextLayout.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Checks how a round label breaks and shortens its text. labelWith builds a label allowed four
// lines, and the tests read the outcome back through displayedLines. Names that fit must rejoin
// into the original text, names that do not must end in the ellipsis, and both kinds go through
// expectInsideTheCircle, which measures the lines at the point size the label settled on.
const QString ellipsis(QChar(0x2026));

std::shared_ptr<RoundLabel> labelWith(const std::string& text)
{
    // The 100 by 100 frame gives the radius of 50 that expectInsideTheCircle has written in;
    // change one and the other must follow.
    auto label = std::make_shared<RoundLabel>(Rect(0, 0, 100, 100));
    label->setText(text);
    label->setNumberOfLines(4);
    return label;
}

// Every line lies inside the label's circle, at the height it is drawn.
void expectInsideTheCircle(const RoundLabel& label)
{
    std::vector<std::string> lines = label.displayedLines();
    QFontMetricsF metrics(TextLayout::qtFont({ label.displayedPointSize(), label.font().bold }));
    const double radius = 50;
    const double lineHeight = metrics.lineSpacing();
    // Heights are measured from the circle's centre, with the block of lines centred on it: three
    // lines of 16 points start at -24.
    const double top = -lineHeight * static_cast<double>(lines.size()) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The edge farther from the centre has the shorter chord, so it sets the room for the
        // line. With that edge at 24 the chord is 2 * sqrt(2500 - 576), about 87.7. An edge beyond
        // 50 gives NaN, and the comparison then fails.
        double farther = std::max(std::abs(top + lineHeight * static_cast<double>(i)), std::abs(top + lineHeight * static_cast<double>(i + 1)));
        double chord = 2 * std::sqrt(radius * radius - farther * farther);
        EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(lines[i])), chord) << lines[i];
    }
}

TEST(RoundLabel, BreaksANameBetweenWordsOnly)
{
    const char* names[] = {
        "Solmira Demo - Breakbeat",
        "Ærøskøbing Harbour Sunrise",
        "Some Band - Track 1",
        "loop",
    };
    for (const char* name : names) {
        std::shared_ptr<RoundLabel> label = labelWith(name);
        std::vector<std::string> lines = label->displayedLines();
        ASSERT_FALSE(lines.empty()) << name;
        EXPECT_LE(lines.size(), 4u);
        std::string joined;
        for (const std::string& line : lines)
            joined += (joined.empty() ? "" : " ") + line;
        // Joining with single spaces restores the name only if the breaks fell on its spaces; a
        // split word would gain a space.
        EXPECT_EQ(joined, name) << "every word whole, nothing shortened";
        expectInsideTheCircle(*label);
    }
}

TEST(RoundLabel, ShortensWhatCannotFitWithAnEllipsis)
{
    struct Case {
        const char* name;
        const char* firstWord;
    };
    const Case cases[] = {
        { "Ærøskøbing Ærøskøbing Ærøskøbing Ærøskøbing Ærøskøbing Ærøskøbing Ærøskøbing Ærøskøbing", "Ærøskøbing" },
        { "Supercalifragilisticexpialidociousnessesmegamix", "Supercal" },
    };
    for (const Case& c : cases) {
        std::shared_ptr<RoundLabel> label = labelWith(c.name);
        std::vector<std::string> lines = label->displayedLines();
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_LE(lines.size(), 4u);
        EXPECT_TRUE(QString::fromStdString(lines.back()).endsWith(ellipsis)) << lines.back();
        EXPECT_EQ(lines.front().rfind(c.firstWord, 0), 0u) << lines.front();
        // Lines before the last hold whole words of the name.
        QStringList words = QString::fromUtf8(c.name).split(' ');
        // Written as i + 1 < size so that the unsigned count cannot wrap below zero.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            for (const QString& word : QString::fromStdString(lines[i]).split(' '))
                EXPECT_TRUE(words.contains(word)) << lines[i];
        }
        expectInsideTheCircle(*label);
    }
}

TEST(RoundLabel, AnEmptyNameShowsNothing)
{
    EXPECT_TRUE(labelWith("")->displayedLines().empty());
    EXPECT_TRUE(labelWith("   ")->displayedLines().empty());
}

}
