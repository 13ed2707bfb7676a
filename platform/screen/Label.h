// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Color.h"
#include "platform/screen/View.h"

#include <string>

namespace platform {

class TextLayout;

struct Font {
    float pointSize { 17 };
    bool bold { false };
    static Font systemFont(float size) { return { size, false }; }
    static Font boldSystemFont(float size) { return { size, true }; }
    bool operator==(const Font&) const = default;
};

enum class TextAlignment { Left, Center, Right };

// Line-break modes by their platform values: 0 wraps at words, 1 at
// characters, 2 clips, 3 to 5 truncate with an ellipsis at the head, tail or
// middle.
enum class LineBreakMode { WordWrap = 0, CharacterWrap = 1, Clip = 2, TruncateHead = 3, TruncateTail = 4, TruncateMiddle = 5 };

// Text in a rectangle, centred vertically. Labels do not accept touches.
class Label : public View {
public:
    explicit Label(Rect frame = {});

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color color);
    Font font() const { return m_font; }
    void setFont(Font font);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    // At most this many lines are shown; 0 means as many as fit. Default 1.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    Color shadowColor() const { return m_shadowColor; }
    void setShadowColor(Color color);
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset);

    // The lines as they are drawn: wrapped to the width and cut at the line
    // count. What a person sees, for tests.
    std::vector<std::string> displayedLines() const;

    void drawContent(QPainter& painter) const override;

private:
    TextLayout layout() const;

    std::string m_text;
    Color m_textColor { Color::black() };
    Font m_font;
    TextAlignment m_alignment { TextAlignment::Left };
    LineBreakMode m_lineBreakMode { LineBreakMode::TruncateTail };
    int m_numberOfLines { 1 };
    Color m_shadowColor { Color::clear() };
    Size m_shadowOffset { 0, -1 };
};

}
