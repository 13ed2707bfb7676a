// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/services/Application.h"

#include <memory>

class GyrelViewController;

namespace platform {
class Window;
}

// The application's delegate: owns the one window and the deck screen, and
// shows the deck when launching has finished.
class GyrelAppDelegate final : public platform::ApplicationDelegate {
public:
    GyrelAppDelegate() = default;
    // Lets go of the deck screen before the window it is shown in.
    ~GyrelAppDelegate() override;

    const std::shared_ptr<platform::Window>& window() const { return m_window; }
    void setWindow(std::shared_ptr<platform::Window> window) { m_window = std::move(window); }
    const std::shared_ptr<GyrelViewController>& viewController() const { return m_viewController; }
    void setViewController(std::shared_ptr<GyrelViewController> controller) { m_viewController = std::move(controller); }

    // Puts the deck into the window (loading it) and shows the window.
    void applicationDidFinishLaunching() override;

private:
    std::shared_ptr<platform::Window> m_window;
    std::shared_ptr<GyrelViewController> m_viewController;
};
