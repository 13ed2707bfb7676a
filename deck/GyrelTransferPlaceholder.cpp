#include "deck/GyrelTransferPlaceholder.h"

#include "deck/GyrelViewController.h"
#include "platform/screen/Button.h"
#include "platform/screen/Color.h"
#include "platform/screen/Label.h"
#include "platform/screen/View.h"

#include <numbers>

namespace {

constexpr float quarterTurn = static_cast<float>(std::numbers::pi / 2);
constexpr double fadeSeconds = 0.4;
// The panel leaves the tab strip free, so that another tab can be picked
// while it is shown, as with the other screens.
constexpr float tabStrip = 50;

platform::Rect besideTheTabStrip(platform::Rect frame)
{
    return { frame.x(), frame.y() + tabStrip, frame.width(), frame.height() - tabStrip };
}

}

// Frames in the panel's portrait coordinates; both views are turned upright,
// the text over the upper part of the screen and the button below it.
GyrelTransferPlaceholder::GyrelTransferPlaceholder(platform::Rect frame, GyrelViewController* delegate)
    : m_view(std::make_shared<platform::View>(besideTheTabStrip(frame)))
    , m_infoText(std::make_shared<platform::Label>(platform::Rect(0, m_view->frame().height() * 0.5f - 100, 380, 200)))
    , m_cancelButton(std::make_shared<platform::Button>(platform::Rect(0, m_view->frame().height() * 0.5f - 20, 100, 40)))
    , m_delegate(delegate)
{
    // The transfer screen's blue, nearly opaque: the turning record's label
    // beneath would otherwise run through the message.
    m_view->setBackgroundColor({ 0.2f, 0.2f, 0.55f, 0.94f });
    m_view->setAlpha(0);

    m_infoText->setText(message);
    m_infoText->setTextColor(platform::Color::white());
    m_infoText->setShadowColor(platform::Color::black());
    m_infoText->setFont(platform::Font::systemFont(20));
    m_infoText->setTextAlignment(platform::TextAlignment::Center);
    m_infoText->setLineBreakMode(platform::LineBreakMode::WordWrap);
    m_infoText->setNumberOfLines(10);
    m_infoText->setTransform(platform::AffineTransform::rotation(quarterTurn));
    m_view->addSubview(m_infoText);

    m_cancelButton->setTitle("OK");
    m_cancelButton->setTransform(platform::AffineTransform::rotation(quarterTurn));
    m_cancelButton->setAction([this] { stopTransferring(); });
    m_view->addSubview(m_cancelButton);

    m_view->animateAlpha(0.9f, fadeSeconds);
}

GyrelTransferPlaceholder::~GyrelTransferPlaceholder()
{
    m_cancelButton->setAction(nullptr);
    m_view->removeFromSuperview();
}

void GyrelTransferPlaceholder::stopTransferring()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_view->animateAlpha(0, fadeSeconds);
    if (m_delegate)
        m_delegate->stopFileTransfer();
}
