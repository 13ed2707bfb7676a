// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/ProcessHeap.h"

#include <malloc.h>

namespace platform {

// Pictures are large, and many are made on the painting thread (a copy at
// the window's size, the parts of a new record). In an allocator heap of
// that thread's own, the holes they leave when freed are never given back
// to the system (a deck changing records grew by a mebibyte and more a
// record); in the one heap all threads share, the next allocations reuse
// them. Mapping large blocks apart instead keeps memory flat too, but Qt's
// raster engine allocates its clip spans anew at every repaint, some
// hundreds of kilobytes each, and unmapping them costs every core a TLB
// flush at every tick.
void allocateFromOneHeap()
{
    mallopt(M_ARENA_MAX, 1);
}

}
