// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/ViewController.h"

#include "platform/screen/Window.h"

namespace platform {

ViewController::~ViewController()
{
    // The view may outlive its controller (its superview holds it); its
    // touches must then stop at the superview.
    if (m_view)
        m_view->setViewController(nullptr);
}

const std::shared_ptr<View>& ViewController::view()
{
    if (!m_view) {
        loadView();
        if (!m_view)
            ViewController::loadView();
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    if (view == m_view)
        return;
    if (m_view)
        m_view->setViewController(nullptr);
    m_view = std::move(view);
    if (m_view)
        m_view->setViewController(this);
}

Responder* ViewController::nextResponder() const
{
    return m_view ? m_view->superview() : nullptr;
}

void ViewController::loadView()
{
    setView(std::make_shared<View>(Rect(0, 0, Window::screenWidth, Window::screenHeight)));
}

}
