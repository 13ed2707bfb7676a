#pragma once

#include "platform/Color.h"
#include "platform/View.h"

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
    void setTitleColor(Color color);
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet&) override { }
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;
    void drawContent(QPainter& painter) const override;

private:
    std::string m_title;
    Color m_titleColor { Color::white() };
    std::function<void()> m_action;
    bool m_enabled { true };
    bool m_highlighted { false };
};

}
