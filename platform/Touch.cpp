/*
 * Gives a touch's window location in a view's coordinates, or unchanged for a null view.
 */
#include "platform/Touch.h"

#include "platform/View.h"

namespace platform {

Point Touch::locationInView(const View* view) const
{
    return view ? view->convertPointFromView(m_windowLocation, nullptr) : m_windowLocation;
}

}
