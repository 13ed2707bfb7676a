#pragma once

#include "platform/View.h"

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

    void show();
    bool isVisible() const;
    // What a press on a button does: takes the alert off and tells the delegate.
    void pressButton(int buttonIndex);
    // The alert's on-screen shown alerts, newest last (tests).
    static std::vector<Alert*> visibleAlerts();

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet&) override { }
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet&) override { }
    void drawContent(QPainter& painter) const override;

private:
    std::string m_title;
    std::string m_message;
    AlertDelegate* m_delegate { nullptr };
    std::vector<std::string> m_buttonTitles;
    bool m_hasCancelButton { false };
};

}
