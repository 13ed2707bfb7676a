// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/Responder.h"

namespace platform {

// Each default handler hands the same touch set on to nextResponder(), so a phase climbs the chain
// until an override stops forwarding it; where there is no next responder, it is dropped.
void Responder::touchesBegan(const TouchSet& touches)
{
    if (Responder* next = nextResponder())
        next->touchesBegan(touches);
}

void Responder::touchesMoved(const TouchSet& touches)
{
    if (Responder* next = nextResponder())
        next->touchesMoved(touches);
}

void Responder::touchesEnded(const TouchSet& touches)
{
    if (Responder* next = nextResponder())
        next->touchesEnded(touches);
}

void Responder::touchesCancelled(const TouchSet& touches)
{
    if (Responder* next = nextResponder())
        next->touchesCancelled(touches);
}

}
