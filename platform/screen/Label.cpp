// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/Label.h"

#include "platform/screen/TextLayout.h"

#include <algorithm>

namespace platform {

// Draws styled text within a view's bounds, laying it out afresh for each drawing or query rather
// than keeping the result. Setters store a value and ask for a repaint only when it differs, so
// setting the same value again costs little. Drawing and displayedLines go through the same
// layout, so both follow the same wrapping and line limit.
Label::Label(Rect frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

void Label::setText(const std::string& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setNeedsDisplay();
}

void Label::setTextColor(Color color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setFont(Font font)
{
    if (font == m_font)
        return;
    m_font = font;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    if (mode == m_lineBreakMode)
        return;
    m_lineBreakMode = mode;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    // Clamped before the comparison, so that -1 on a label already at 0 counts as no change.
    lines = std::max(0, lines);
    if (lines == m_numberOfLines)
        return;
    m_numberOfLines = lines;
    setNeedsDisplay();
}

void Label::setShadowColor(Color color)
{
    if (color == m_shadowColor)
        return;
    m_shadowColor = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset)
{
    if (offset == m_shadowOffset)
        return;
    m_shadowOffset = offset;
    setNeedsDisplay();
}

// The label shows no more lines than its height holds, and no more than its
// line count allows.
TextLayout Label::layout() const
{
    Rect area = bounds();
    int fitting = TextLayout::linesFitting(m_font, area.height());
    // With 3 lines allowed and room for 2, the maximum is 2; with 0 allowed, the height alone
    // decides.
    int maximum = m_numberOfLines == 0 ? fitting : std::min(m_numberOfLines, fitting);
    return TextLayout(m_text, m_font, area.width(), m_lineBreakMode, maximum);
}

std::vector<std::string> Label::displayedLines() const
{
    return layout().utf8Lines();
}

void Label::drawContent(QPainter& painter) const
{
    // The base view draws first, so the text lands on top of it.
    View::drawContent(painter);
    layout().draw(painter, bounds(), m_alignment, m_textColor, m_shadowColor, m_shadowOffset);
}

}
