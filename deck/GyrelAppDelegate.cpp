// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/GyrelAppDelegate.h"

#include "deck/GyrelViewController.h"
#include "platform/screen/services/SettingsFile.h"
#include "platform/screen/Window.h"
#include "platform/screen/services/WindowPlacement.h"

// Puts the deck's view into the window at launch, and at the end releases the controller before
// the window.
GyrelAppDelegate::~GyrelAppDelegate()
{
    m_viewController.reset();
    m_window.reset();
}

void GyrelAppDelegate::applicationDidFinishLaunching()
{
    if (!m_window || !m_viewController)
        return;
    m_window->addSubview(m_viewController->view());
    // Done before the window is shown; without program settings the placement is not kept.
    if (platform::SettingsFile* settings = platform::programSettings())
        platform::keepWindowPlacement(*m_window, *settings);
    m_window->makeKeyAndVisible();
}
