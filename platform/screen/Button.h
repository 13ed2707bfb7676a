// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Color.h"
#include "platform/screen/View.h"

#include <functional>
#include <string>

namespace platform {

// A rounded button with a title. Its action runs when a finger goes down on
// it, as the touch-down event of the phone's buttons.
class Button : public View {
public:
    explicit Button(Rect frame = {});

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title);
    Color titleColor() const { return m_titleColor; }
    void setTitleColor(Color color);
    // Clear means no shadow; the shadow sits one point above the title.
    Color titleShadowColor() const { return m_titleShadowColor; }
    void setTitleShadowColor(Color color);
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Shown pressed: while a finger that went down on it stays on it.
    bool isHighlighted() const { return m_highlighted; }

    void touchesBegan(const TouchSet& touches) override;
    // The highlight follows the finger in and out of the button.
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;
    void drawContent(QPainter& painter) const override;

private:
    void setHighlighted(bool highlighted);

    std::string m_title;
    Color m_titleColor { Color::white() };
    Color m_titleShadowColor { Color::clear() };
    std::function<void()> m_action;
    bool m_enabled { true };
    bool m_highlighted { false };
};

}
