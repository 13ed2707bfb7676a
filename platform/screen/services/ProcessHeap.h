// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Makes every thread of the process allocate from the one heap the main
// thread uses. Call first in main, while the process has one thread: a
// thread that has a heap of its own keeps it.
void allocateFromOneHeap();

}
