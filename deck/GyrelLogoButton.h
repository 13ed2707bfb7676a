// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/View.h"

#include <functional>

// The maker's logo on the deck's surface, as a button: a finger down on it
// runs the action. It draws nothing over the logo but a faint light while
// pressed, so the deck looks as it did.
class GyrelLogoButton final : public platform::View {
public:
    explicit GyrelLogoButton(platform::Rect frame);

    void setAction(std::function<void()> action) { m_action = std::move(action); }

    void touchesBegan(const platform::TouchSet& touches) override;
    void touchesEnded(const platform::TouchSet& touches) override;
    void touchesCancelled(const platform::TouchSet& touches) override;

private:
    std::function<void()> m_action;
};
