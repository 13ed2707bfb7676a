// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/KeyResponder.h"
#include "platform/screen/View.h"

#include <string>
#include <vector>

namespace platform {

class Alert;

class AlertDelegate {
public:
    virtual ~AlertDelegate() = default;
    // The button pressed: 0 for the cancel button, then the others in order.
    virtual void alertViewClickedButtonAtIndex(Alert& alert, int buttonIndex) = 0;
};

// A modal-looking box with a title, a message and its buttons, drawn upright
// over the key window (and so in its snapshots). It does not block: show()
// returns at once, and the delegate is told the button later. The alert keeps
// itself on screen until a button is pressed, then takes itself off.
//
// While shown, the alert covers the whole window with a dimmed backdrop
// turned to read upright (a quarter turn about the window's centre in
// landscape), so that no touch reaches the screen beneath. Two buttons sit
// side by side, the cancel button on the left; three or more are stacked,
// the cancel button at the bottom. A button is pressed by a touch that goes
// down and comes up on it, or from the keyboard, which the alert in front
// takes while it is up: Return presses the default button (the first of the
// others, else the cancel button; ringed when there is a choice) and Escape
// the cancel button (or the only button). Alerts are shared objects
// (std::make_shared): the window holds the shown one.
class Alert : public View {
public:
    // An empty cancel title means no cancel button; the other buttons then
    // count from 0.
    Alert(std::string title, std::string message, AlertDelegate* delegate,
          std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return m_title; }
    const std::string& message() const { return m_message; }
    // All button titles in index order, the cancel button first.
    const std::vector<std::string>& buttonTitles() const { return m_buttonTitles; }
    void setDelegate(AlertDelegate* delegate) { m_delegate = delegate; }

    // Puts the alert on top of Window::keyWindow(); nothing without a key
    // window or when already shown.
    void show();
    bool isVisible() const;
    // What a press on a button does: takes the alert off and tells the
    // delegate. Only a shown alert's buttons can be pressed, so a press is
    // told once.
    void pressButton(int buttonIndex);
    // What Return and Escape press; -1 for none.
    int defaultButtonIndex() const;
    int escapeButtonIndex() const;
    // A key pressed while the alert is in front; a held key's repeats press
    // nothing, so a held Return cannot answer the alert that follows.
    void keyPressed(Key key, bool isAutoRepeat);
    // The alerts shown on the key window, oldest first, newest last (for tests).
    static std::vector<Alert*> visibleAlerts();
    // The button's rectangle in the alert's coordinates, empty for a bad index
    // (for tests).
    Rect frameOfButton(int buttonIndex) const;

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet&) override { }
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;
    void drawContent(QPainter& painter) const override;

private:
    struct Layout;
    Layout layout() const;
    int buttonAt(Point point) const;
    void setPressedButton(int buttonIndex);
    void placeUpright(const Window& window);

    std::string m_title;
    std::string m_message;
    AlertDelegate* m_delegate { nullptr };
    std::vector<std::string> m_buttonTitles;
    bool m_hasCancelButton { false };
    int m_pressedButton { -1 };
};

}
