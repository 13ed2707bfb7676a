// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Touch.h"

namespace platform {

// Something that touches can reach. A responder that does not handle a phase
// passes it on to its next responder: a view to its view controller, if it is
// one's view, otherwise to its superview.
class Responder {
public:
    virtual ~Responder() = default;

    virtual void touchesBegan(const TouchSet& touches);
    virtual void touchesMoved(const TouchSet& touches);
    virtual void touchesEnded(const TouchSet& touches);
    // The platform took the touch away: the window lost the mouse grab, or
    // the touch screen cancelled the sequence.
    virtual void touchesCancelled(const TouchSet& touches);

    virtual Responder* nextResponder() const { return nullptr; }
};

}
