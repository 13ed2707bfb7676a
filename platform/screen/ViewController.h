// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Responder.h"
#include "platform/screen/View.h"

#include <memory>

namespace platform {

// Owns a screen's view, made on first use. Touches that no view takes reach
// the controller of the view they fell on.
class ViewController : public Responder {
public:
    ViewController() = default;
    ~ViewController() override;

    // Loads the view on first use (loadView, then viewDidLoad).
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return m_view != nullptr; }
    // Replaces the view (the interface description sets it).
    void setView(std::shared_ptr<View> view);

    // A controller's touches go on to its view's superview.
    Responder* nextResponder() const override;

protected:
    // Makes the view; the default makes a plain 320 x 480 view.
    virtual void loadView();
    virtual void viewDidLoad() { }

private:
    std::shared_ptr<View> m_view;
};

}
