// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/Alert.h"

#include "platform/screen/TextLayout.h"
#include "platform/screen/QtConversions.h"
#include "platform/screen/WidgetStyle.h"
#include "platform/screen/Window.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Puts a modal box on the key window and turns one touch or key press into one delegate call.
// show() sizes and turns the alert, then hands the window shared ownership of it; touches and keys
// both end in pressButton(), which takes the alert off before the delegate hears of it. Nothing
// computed is kept: drawing, hit testing and frameOfButton() each run layout() afresh, so they
// agree on where the buttons are. m_pressedButton carries the button from touch down to touch up
// and to the highlight, with -1 for none.
constexpr float maximumBoxWidth = 284;
constexpr float screenMargin = 10;
constexpr float boxPadding = 18;
constexpr float titleMessageGap = 6;
constexpr float buttonHeight = 44;
constexpr float cornerRadius = 12;
constexpr int maximumTitleLines = 2;
const Font titleFont = Font::boldSystemFont(17);
const Font messageFont = Font::systemFont(15);
const Font buttonFont = Font::systemFont(17);
const Font cancelButtonFont = Font::boldSystemFont(17);
constexpr Color backdrop { 0, 0, 0, 0.5f };
constexpr Color boxFill { 0.12f, 0.12f, 0.14f, 1 };

// The quarter turn that makes a view read upright in a landscape window, in
// the sense of the window's orientation (3, the deck's, turns clockwise).
float uprightRotation(int orientation)
{
    const float quarterTurn = static_cast<float>(M_PI / 2);
    if (orientation == 3)
        return quarterTurn;
    if (orientation == 4)
        return -quarterTurn;
    // Other orientations give exactly 0, which placeUpright() compares against to decide whether
    // to swap the sides.
    return 0;
}

}

// The result of one layout pass: texts already broken into lines, and rectangles in the alert's
// own coordinates, before its rotation.
struct Alert::Layout {
    TextLayout title;
    TextLayout message;
    Rect box;
    Rect titleArea;
    Rect messageArea;
    // In button index order.
    std::vector<Rect> buttons;
};

Alert::Alert(std::string title, std::string message, AlertDelegate* delegate,
             std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : m_title(std::move(title))
    , m_message(std::move(message))
    , m_delegate(delegate)
    , m_hasCancelButton(!cancelButtonTitle.empty())
{
    // The cancel button goes in first, so index 0 is the cancel button exactly when
    // m_hasCancelButton is set. The emptiness test ran in the initializer list, before the string
    // is moved from here.
    if (m_hasCancelButton)
        m_buttonTitles.push_back(std::move(cancelButtonTitle));
    for (std::string& other : otherButtonTitles)
        m_buttonTitles.push_back(std::move(other));
}

void Alert::placeUpright(const Window& window)
{
    // In landscape the frame takes the window's sides swapped, around the same centre, and the
    // quarter turn then brings it back over the window. A 320 x 480 window gives a 480 x 320 frame
    // at (-80, 80), which covers the window once turned.
    float angle = uprightRotation(window.statusBarOrientation());
    Rect area = window.bounds();
    Size upright = angle == 0 ? area.size : Size { area.height(), area.width() };
    Point centre = area.center();
    setFrame({ centre.x - upright.width / 2, centre.y - upright.height / 2, upright.width, upright.height });
    setTransform(AffineTransform::rotation(angle));
}

void Alert::show()
{
    Window* window = Window::keyWindow();
    std::shared_ptr<View> self = weak_from_this().lock();
    // The lock gives null unless a shared_ptr owns the alert, and the window needs one to hold it.
    // A second show() stops here too, so the alert is not added twice.
    if (!window || !self || isVisible())
        return;
    placeUpright(*window);
    window->addSubview(std::move(self));
}

bool Alert::isVisible() const
{
    return superview() != nullptr;
}

std::vector<Alert*> Alert::visibleAlerts()
{
    std::vector<Alert*> alerts;
    if (Window* window = Window::keyWindow()) {
        // The pointers returned do not own the alerts; they hold good only while something else,
        // such as the window, keeps them.
        for (const auto& view : window->subviews()) {
            if (auto* alert = dynamic_cast<Alert*>(view.get()))
                alerts.push_back(alert);
        }
    }
    return alerts;
}

void Alert::pressButton(int buttonIndex)
{
    // The range check also turns away the -1 that the default and escape lookups return for none,
    // so keyPressed() passes their results on unchecked.
    if (buttonIndex < 0 || buttonIndex >= static_cast<int>(m_buttonTitles.size()) || !isVisible())
        return;
    // The window held the alert; it lives on for the delegate's call.
    std::shared_ptr<View> keepAlive = weak_from_this().lock();
    // The alert is cleared and taken off before the delegate runs. A nested pressButton() then
    // finds it not visible and returns, and the delegate may show() it again with no button lit.
    m_pressedButton = -1;
    removeFromSuperview();
    if (m_delegate)
        m_delegate->alertViewClickedButtonAtIndex(*this, buttonIndex);
}

int Alert::defaultButtonIndex() const
{
    const int count = static_cast<int>(m_buttonTitles.size());
    // With a cancel button and two others this gives 1. With a cancel button alone, 1 is not below
    // the count of 1, so the answer falls back to 0; without buttons it is -1.
    const int firstOther = m_hasCancelButton ? 1 : 0;
    if (firstOther < count)
        return firstOther;
    return count > 0 ? 0 : -1;
}

int Alert::escapeButtonIndex() const
{
    if (m_hasCancelButton || m_buttonTitles.size() == 1)
        return 0;
    return -1;
}

void Alert::keyPressed(Key key, bool isAutoRepeat)
{
    if (isAutoRepeat)
        return;
    if (key == Key::enter)
        pressButton(defaultButtonIndex());
    else if (key == Key::escape)
        pressButton(escapeButtonIndex());
}

// The box fits its title (at most two lines), its message (as many lines as
// the screen leaves room for) and its buttons, centred on the screen.
Alert::Layout Alert::layout() const
{
    const Rect area = bounds();
    // On a screen 320 wide the box is min(284, 300) = 284 wide, which leaves 248 for text.
    const float boxWidth = std::min(maximumBoxWidth, area.width() - 2 * screenMargin);
    const float textWidth = boxWidth - 2 * boxPadding;
    const int count = static_cast<int>(m_buttonTitles.size());
    const bool sideBySide = count <= 2;
    const float buttonsHeight = count == 0 ? 0 : sideBySide ? buttonHeight : buttonHeight * static_cast<float>(count);

    TextLayout title(m_title, titleFont, textWidth, LineBreakMode::TruncateTail, maximumTitleLines);
    const float titleHeight = title.lineHeight() * static_cast<float>(title.lines().size());
    const float gap = m_title.empty() || m_message.empty() ? 0 : titleMessageGap;
    // The title and buttons claim their height first and the message gets the rest. On a screen
    // 320 high with two buttons that is 320 - 20 - 36 - 44 = 220, less the title and the gap. A
    // message that does not fit is truncated, so the buttons keep their place.
    const float room = area.height() - 2 * screenMargin - 2 * boxPadding - titleHeight - gap - buttonsHeight;
    TextLayout message(m_message, messageFont, textWidth, LineBreakMode::TruncateTail,
                       TextLayout::linesFitting(messageFont, room));
    const float messageHeight = message.lineHeight() * static_cast<float>(message.lines().size());

    const float boxHeight = 2 * boxPadding + titleHeight + gap + messageHeight + buttonsHeight;
    const Rect box((area.width() - boxWidth) / 2, (area.height() - boxHeight) / 2, boxWidth, boxHeight);
    const float textX = box.x() + boxPadding;
    const Rect titleArea(textX, box.y() + boxPadding, textWidth, titleHeight);
    const Rect messageArea(textX, titleArea.maxY() + gap, textWidth, messageHeight);

    std::vector<Rect> buttons;
    const float buttonsTop = box.maxY() - buttonsHeight;
    for (int index = 0; index < count; ++index) {
        if (sideBySide) {
            float width = boxWidth / static_cast<float>(count);
            buttons.emplace_back(box.x() + width * static_cast<float>(index), buttonsTop, width, buttonHeight);
            continue;
        }
        // Stacked rows differ from index order when there is a cancel button: of three buttons,
        // index 0 goes to row 2, index 1 to row 0 and index 2 to row 1. The vector itself stays in
        // index order, which buttonAt() and drawContent() rely on.
        int row = !m_hasCancelButton ? index : index == 0 ? count - 1 : index - 1;
        buttons.emplace_back(box.x(), buttonsTop + buttonHeight * static_cast<float>(row), boxWidth, buttonHeight);
    }
    return { std::move(title), std::move(message), box, titleArea, messageArea, std::move(buttons) };
}

Rect Alert::frameOfButton(int buttonIndex) const
{
    if (buttonIndex < 0 || buttonIndex >= static_cast<int>(m_buttonTitles.size()))
        return {};
    return layout().buttons[static_cast<size_t>(buttonIndex)];
}

int Alert::buttonAt(Point point) const
{
    const std::vector<Rect> buttons = layout().buttons;
    // The title, the message and the backdrop belong to no button and give -1, so a touch there
    // presses nothing.
    for (size_t index = 0; index < buttons.size(); ++index) {
        if (buttons[index].contains(point))
            return static_cast<int>(index);
    }
    return -1;
}

void Alert::setPressedButton(int buttonIndex)
{
    if (buttonIndex == m_pressedButton)
        return;
    m_pressedButton = buttonIndex;
    setNeedsDisplay();
}

// Touches anywhere on the alert stay with it: it is modal to the user.
void Alert::touchesBegan(const TouchSet& touches)
{
    const Touch* touch = touches.anyObject();
    setPressedButton(touch ? buttonAt(touch->locationInView(this)) : -1);
}

void Alert::touchesEnded(const TouchSet& touches)
{
    // The index is copied before it is cleared, as the comparison below still needs it. Going down
    // on button 0 and coming up on button 1 presses neither.
    const int pressed = m_pressedButton;
    setPressedButton(-1);
    const Touch* touch = touches.anyObject();
    if (pressed >= 0 && touch && buttonAt(touch->locationInView(this)) == pressed)
        pressButton(pressed);
}

void Alert::touchesCancelled(const TouchSet&)
{
    setPressedButton(-1);
}

void Alert::drawContent(QPainter& painter) const
{
    View::drawContent(painter);
    const Layout parts = layout();
    const Rect area = bounds();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, area.width(), area.height()), toQColor(backdrop));

    QPainterPath box;
    box.addRoundedRect(QRectF(parts.box.x(), parts.box.y(), parts.box.width(), parts.box.height()), cornerRadius, cornerRadius);
    painter.fillPath(box, toQColor(boxFill));
    painter.setPen(QPen(toQColor(WidgetStyle::border), 1));
    painter.drawPath(box);

    parts.title.draw(painter, parts.titleArea, TextAlignment::Center, WidgetStyle::text);
    parts.message.draw(painter, parts.messageArea, TextAlignment::Center, WidgetStyle::secondaryText);

    // The clip keeps a pressed button's square highlight inside the rounded corners of the box.
    // The restore() at the end lifts it.
    painter.setClipPath(box);
    for (size_t index = 0; index < parts.buttons.size(); ++index) {
        const Rect& frame = parts.buttons[index];
        const QRectF button(frame.x(), frame.y(), frame.width(), frame.height());
        if (static_cast<int>(index) == m_pressedButton)
            painter.fillRect(button, toQColor(WidgetStyle::accentShade));
        painter.setPen(QPen(toQColor(WidgetStyle::separator), 1));
        painter.drawLine(button.topLeft(), button.topRight());
        // Only a button that starts right of the box's edge gets a divider on its left: the second
        // of two side by side, and none in a stack.
        if (button.left() > parts.box.x())
            painter.drawLine(button.topLeft(), button.bottomLeft());
        // With a choice to make, the ring shows what Return presses.
        if (parts.buttons.size() > 1 && static_cast<int>(index) == defaultButtonIndex()) {
            painter.setPen(QPen(toQColor(WidgetStyle::accent), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(button.adjusted(6, 6, -6, -6), 8, 8);
        }
        const bool cancel = m_hasCancelButton && index == 0;
        TextLayout title(m_buttonTitles[index], cancel ? cancelButtonFont : buttonFont, frame.width() - 2 * 8,
                         LineBreakMode::TruncateTail, 1);
        title.draw(painter, { frame.x() + 8, frame.y(), frame.width() - 16, frame.height() }, TextAlignment::Center,
                   WidgetStyle::accent);
    }
    painter.restore();
}

}
