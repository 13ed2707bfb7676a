// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Color.h"
#include "platform/screen/Geometry.h"
#include "platform/screen/Label.h"

#include <QFont>
#include <QString>

#include <string>
#include <vector>

class QPainter;

namespace platform {

// The line breaking, truncation and drawing of text that labels, alerts,
// table rows, tab titles and button titles share, so that what a widget
// reports as its lines is what it draws.
class TextLayout {
public:
    // Breaks `text` into the lines that fit `width` points: explicit line
    // breaks first, then by `mode`; with `maximumLines` above 0 the text is
    // cut there, the last line finishing as the mode says (cut, clipped or
    // truncated with an ellipsis).
    TextLayout(const std::string& text, Font font, float width, LineBreakMode mode, int maximumLines);

    const std::vector<QString>& lines() const { return m_lines; }
    std::vector<std::string> utf8Lines() const;
    float lineHeight() const;
    // How many whole lines of this font fit in `height` points (at least 1).
    static int linesFitting(Font font, float height);

    // Draws the lines centred vertically in `area`, each aligned within its
    // width; the shadow, when not clear, is drawn beneath the text, moved by
    // `shadowOffset`.
    void draw(QPainter& painter, Rect area, TextAlignment alignment, Color color,
              Color shadowColor = Color::clear(), Size shadowOffset = {}) const;

    // The Qt font for a widget font: the system sans-serif (DejaVu Sans) at
    // the size in points, unhinted so that metrics do not depend on the
    // drawing scale.
    static QFont qtFont(Font font);

private:
    std::vector<QString> wrapParagraph(const QString& paragraph) const;
    QString finishLastLine(const QString& line, const QString& rest, bool moreTextFollows) const;
    QString clipped(const QString& text) const;

    QFont m_font;
    float m_width { 0 };
    LineBreakMode m_mode { LineBreakMode::WordWrap };
    std::vector<QString> m_lines;
};

}
