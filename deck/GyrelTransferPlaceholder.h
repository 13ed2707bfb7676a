#pragma once

#include "platform/screen/Geometry.h"

#include <memory>

class GyrelViewController;

namespace platform {
class Button;
class Label;
class View;
}

// What the Wi-Fi tab shows while this version has no transfer server: a
// panel over the deck saying so, with an OK button. It is opened and closed
// as the transfer screen is, and tells the deck when it is done.
class GyrelTransferPlaceholder final {
public:
    static constexpr const char* message =
        "Receiving records over Wi-Fi is not available in this version of Solmira.\n\n"
        "Put your records into the Solmira folder of your music folder; they appear under \"records\".";

    // The owner is not retained.
    GyrelTransferPlaceholder(platform::Rect frame, GyrelViewController* delegate);
    ~GyrelTransferPlaceholder();
    GyrelTransferPlaceholder(const GyrelTransferPlaceholder&) = delete;
    GyrelTransferPlaceholder& operator=(const GyrelTransferPlaceholder&) = delete;

    const std::shared_ptr<platform::View>& view() const { return m_view; }
    const std::shared_ptr<platform::Label>& infoText() const { return m_infoText; }
    const std::shared_ptr<platform::Button>& cancelButton() const { return m_cancelButton; }

    // Fades the panel out and tells the owner with stopFileTransfer. Sent by
    // the OK button and by the owner when the tab is left.
    void stopTransferring();

private:
    std::shared_ptr<platform::View> m_view;
    std::shared_ptr<platform::Label> m_infoText;
    std::shared_ptr<platform::Button> m_cancelButton;
    GyrelViewController* m_delegate { nullptr };
    bool m_stopped { false };
};
