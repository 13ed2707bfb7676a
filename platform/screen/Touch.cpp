// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/Touch.h"

#include "platform/screen/View.h"

namespace platform {

// Hands the window point to the view's conversion, where null stands for the window.
Point Touch::locationInView(const View* view) const
{
    return view ? view->convertPointFromView(m_windowLocation, nullptr) : m_windowLocation;
}

}
