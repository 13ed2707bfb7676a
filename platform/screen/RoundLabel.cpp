// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/RoundLabel.h"

#include "platform/screen/TextLayout.h"
#include "platform/screen/QtConversions.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

const QString ellipsis(QChar(0x2026));
// Room left between the text and the circle's edge, in points.
constexpr qreal edgeMargin = 3;
// Smaller sizes tried before the text is shortened, in points below the font.
constexpr float sizeStep = 1;
constexpr float smallestSize = 10;

// The width of the circle of `radius` across a line whose farther edge lies
// `distance` from the centre.
qreal chordAt(qreal radius, qreal distance)
{
    return distance >= radius ? 0 : 2 * std::sqrt(radius * radius - distance * distance);
}

}

struct RoundLabel::Layout {
    QFont font;
    float pointSize { 0 };
    std::vector<QString> lines;
};

namespace {

// The widths of `count` lines of `lineHeight` stacked about the circle's
// centre.
std::vector<qreal> lineWidths(int count, qreal lineHeight, qreal radius)
{
    std::vector<qreal> widths;
    const qreal top = -lineHeight * count / 2;
    for (int i = 0; i < count; ++i) {
        qreal upper = std::abs(top + lineHeight * i);
        qreal lower = std::abs(top + lineHeight * (i + 1));
        widths.push_back(chordAt(radius, std::max(upper, lower)));
    }
    return widths;
}

// Fills the lines with whole words; false when a word fits on no line or
// words are left over, unless `shorten` is set: then the word that does not
// fit, and the last line when words are left, end in the ellipsis.
bool fillLines(const QStringList& words, const std::vector<qreal>& widths, const QFontMetricsF& metrics, bool shorten,
               std::vector<QString>& lines)
{
    lines.clear();
    qsizetype next = 0;
    for (size_t line = 0; line < widths.size() && next < words.size(); ++line) {
        const qreal width = widths[line];
        QString text;
        while (next < words.size()) {
            QString candidate = text.isEmpty() ? words[next] : text + QLatin1Char(' ') + words[next];
            if (metrics.horizontalAdvance(candidate) > width)
                break;
            text = candidate;
            ++next;
        }
        const bool lastLine = line + 1 == widths.size();
        if (text.isEmpty()) {
            // A word wider than the line.
            if (!shorten)
                return false;
            text = metrics.elidedText(words[next++], Qt::ElideRight, width);
        }
        if (lastLine && next < words.size()) {
            if (!shorten)
                return false;
            // Whole words as far as they go with the ellipsis after them.
            while (!text.isEmpty() && metrics.horizontalAdvance(text + ellipsis) > width) {
                qsizetype space = text.lastIndexOf(QLatin1Char(' '));
                text = space < 0 ? metrics.elidedText(text + ellipsis, Qt::ElideRight, width) : text.left(space);
                if (text.endsWith(ellipsis))
                    break;
            }
            if (!text.endsWith(ellipsis))
                text += ellipsis;
        }
        lines.push_back(text);
    }
    return next >= words.size();
}

}

RoundLabel::Layout RoundLabel::layout() const
{
    Layout made;
    const QStringList words = QString::fromStdString(text()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return made;
    const qreal radius = std::min(bounds().width(), bounds().height()) / 2 - edgeMargin;
    const int maximumLines = numberOfLines() > 0 ? numberOfLines() : 99;
    for (float size = font().pointSize;; size -= sizeStep) {
        const bool smallest = size - sizeStep < smallestSize;
        Font tried { size, font().bold };
        made.font = TextLayout::qtFont(tried);
        made.pointSize = size;
        QFontMetricsF metrics(made.font);
        const int fitting = std::max(1, std::min(maximumLines, static_cast<int>(2 * radius / metrics.lineSpacing())));
        for (int count = 1; count <= fitting; ++count) {
            if (fillLines(words, lineWidths(count, metrics.lineSpacing(), radius), metrics, false, made.lines))
                return made;
        }
        if (smallest) {
            fillLines(words, lineWidths(fitting, metrics.lineSpacing(), radius), metrics, true, made.lines);
            return made;
        }
    }
}

std::vector<std::string> RoundLabel::displayedLines() const
{
    std::vector<std::string> lines;
    for (const QString& line : layout().lines)
        lines.push_back(line.toStdString());
    return lines;
}

float RoundLabel::displayedPointSize() const
{
    return layout().pointSize;
}

void RoundLabel::drawContent(QPainter& painter) const
{
    View::drawContent(painter);
    Layout made = layout();
    if (made.lines.empty() || textColor().isClear())
        return;
    QFontMetricsF metrics(made.font);
    const qreal spacing = metrics.lineSpacing();
    const Rect area = bounds();
    const qreal top = area.y() + (area.height() - spacing * static_cast<qreal>(made.lines.size())) / 2;
    painter.save();
    painter.setFont(made.font);
    painter.setPen(toQColor(textColor()));
    for (size_t i = 0; i < made.lines.size(); ++i) {
        qreal x = area.x() + (area.width() - metrics.horizontalAdvance(made.lines[i])) / 2;
        painter.drawText(QPointF(x, top + spacing * static_cast<qreal>(i) + metrics.ascent()), made.lines[i]);
    }
    painter.restore();
}

}
