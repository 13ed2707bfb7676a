// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/TextLayout.h"

#include "platform/screen/QtConversions.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Breaks text into lines that fit a width, finishes the last one when a line limit hides the rest,
// and paints the result. The breaking happens in the constructor: it splits at newlines, wraps
// each paragraph with QTextLayout and stores the lines. Drawing and the UTF-8 copy read those
// stored lines and do not break again. Wrapping, cutting and painting share the one stored font,
// so a width measured while breaking also holds for the painter.
const QChar ellipsis { 0x2026 };

QString withoutTrailingSpace(QString line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    line.truncate(end);
    return line;
}

}

QFont TextLayout::qtFont(Font font)
{
    QFont qt;
    qt.setFamilies({ QStringLiteral("DejaVu Sans") });
    qt.setStyleHint(QFont::SansSerif);
    // Qt takes only pixel sizes above zero, so a tiny font becomes 1; fractions round to the
    // nearest, 12.5 to 13.
    qt.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSize))));
    qt.setBold(font.bold);
    qt.setHintingPreference(QFont::PreferNoHinting);
    return qt;
}

TextLayout::TextLayout(const std::string& text, Font font, float width, LineBreakMode mode, int maximumLines)
    : m_font(qtFont(font)), m_width(width), m_mode(mode)
{
    // Empty text or no width leaves no lines at all, whereas an empty paragraph within a text
    // still makes one empty line.
    if (text.empty() || width <= 0)
        return;
    const QStringList paragraphs = QString::fromStdString(text).split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        std::vector<QString> wrapped = wrapParagraph(paragraphs[p]);
        // Counts the characters of this paragraph already placed, trailing spaces included, so
        // that mid(consumed) is the unplaced rest. If "one two three" wraps as "one ", "two " and
        // "three" and the limit is 2, the second line is finished from "two three".
        qsizetype consumed = 0;
        for (size_t i = 0; i < wrapped.size(); ++i) {
            bool moreAfterLine = i + 1 < wrapped.size() || p + 1 < paragraphs.size();
            // The limit counts lines over all paragraphs; 0 or less never makes this true.
            bool lastAllowed = maximumLines > 0 && static_cast<int>(m_lines.size()) == maximumLines - 1;
            if (lastAllowed && moreAfterLine) {
                m_lines.push_back(finishLastLine(wrapped[i], paragraphs[p].mid(consumed), p + 1 < paragraphs.size()));
                return;
            }
            consumed += wrapped[i].size();
            m_lines.push_back(withoutTrailingSpace(wrapped[i]));
        }
    }
}

// The paragraph's lines as QTextLayout breaks them, trailing spaces kept so
// that their lengths add up to the paragraph's.
std::vector<QString> TextLayout::wrapParagraph(const QString& paragraph) const
{
    // One empty line keeps the height of a blank paragraph: "a", a blank line and "b" give three
    // lines.
    if (paragraph.isEmpty())
        return { QString() };
    QTextLayout layout(paragraph, m_font);
    QTextOption option;
    option.setWrapMode(m_mode == LineBreakMode::CharacterWrap ? QTextOption::WrapAnywhere
                                                              : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // Each line needs its width before the next is created, since the width decides where the next
    // one starts. An invalid line means the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(m_width);
    layout.endLayout();

    std::vector<QString> lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        lines.push_back(paragraph.mid(line.textStart(), line.textLength()));
    }
    return lines;
}

// The last line that may be shown, when text is hidden after it: the wrapping
// modes cut after the wrapped `line`, the others finish the `rest` of its
// paragraph on it.
QString TextLayout::finishLastLine(const QString& line, const QString& rest, bool moreTextFollows) const
{
    QFontMetricsF metrics(m_font);
    QString trimmed = rest.trimmed();
    switch (m_mode) {
    case LineBreakMode::WordWrap:
    case LineBreakMode::CharacterWrap:
        return withoutTrailingSpace(line);
    // Clipping and truncating work on the whole rest, so they can fill the line past the word
    // break where wrapping stopped.
    case LineBreakMode::Clip:
        return clipped(trimmed);
    case LineBreakMode::TruncateHead:
        return metrics.elidedText(trimmed, Qt::ElideLeft, m_width);
    case LineBreakMode::TruncateMiddle:
        return metrics.elidedText(trimmed, Qt::ElideMiddle, m_width);
    case LineBreakMode::TruncateTail:
        break;
    }
    // Hidden paragraphs below still earn the ellipsis.
    return metrics.elidedText(moreTextFollows ? trimmed + ellipsis : trimmed, Qt::ElideRight, m_width);
}

// The longest start of `text` that fits the width: what clipping leaves
// whole. Drawing only those characters keeps the drawn line equal to the
// reported one.
QString TextLayout::clipped(const QString& text) const
{
    QFontMetricsF metrics(m_font);
    qsizetype fitting = 0;
    // A binary search: `fitting` is a length that fits, `tooLong` one that does not, starting one
    // past the end so that the full text can win. For 10 characters the bounds 0 and 11 try 5
    // first; if that fits, 8 is next.
    qsizetype tooLong = text.size() + 1;
    while (tooLong - fitting > 1) {
        qsizetype middle = (fitting + tooLong) / 2;
        if (metrics.horizontalAdvance(text.left(middle)) <= m_width)
            fitting = middle;
        else
            tooLong = middle;
    }
    return text.left(fitting);
}

std::vector<std::string> TextLayout::utf8Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(m_lines.size());
    for (const QString& line : m_lines)
        lines.push_back(line.toStdString());
    return lines;
}

float TextLayout::lineHeight() const
{
    return static_cast<float>(QFontMetricsF(m_font).lineSpacing());
}

int TextLayout::linesFitting(Font font, float height)
{
    float lineHeight = static_cast<float>(QFontMetricsF(qtFont(font)).lineSpacing());
    // A height of 50 with lines of 14 gives 3; a height of 10 gives 0, which is raised to 1.
    return std::max(1, static_cast<int>(std::floor(height / lineHeight)));
}

void TextLayout::draw(QPainter& painter, Rect area, TextAlignment alignment, Color color,
                      Color shadowColor, Size shadowOffset) const
{
    if (m_lines.empty() || color.isClear())
        return;
    QFontMetricsF metrics(m_font);
    const qreal spacing = metrics.lineSpacing();
    // The slack may be negative: three lines of 20 in an area 50 high start 5 above it and end 5
    // below.
    const qreal top = area.y() + (area.height() - spacing * static_cast<qreal>(m_lines.size())) / 2;
    painter.save();
    painter.setFont(m_font);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines[i];
        qreal free = area.width() - metrics.horizontalAdvance(line);
        qreal x = area.x();
        if (alignment == TextAlignment::Center)
            x += free / 2;
        else if (alignment == TextAlignment::Right)
            x += free;
        // drawText places text by its baseline, so the ascent is added to the line's top.
        QPointF baseline(x, top + spacing * static_cast<qreal>(i) + metrics.ascent());
        if (!shadowColor.isClear()) {
            painter.setPen(toQColor(shadowColor));
            painter.drawText(baseline + QPointF(shadowOffset.width, shadowOffset.height), line);
        }
        painter.setPen(toQColor(color));
        painter.drawText(baseline, line);
    }
    painter.restore();
}

}
