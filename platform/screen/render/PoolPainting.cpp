// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/render/PoolPainting.h"

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <malloc.h>

#include <atomic>
#include <semaphore>

namespace platform {
namespace {

// Pictures are large, and many are made on the painting thread (a copy at
// the window's size, the parts of a new record). In an allocator heap of
// that thread's own, the holes they leave when freed are never given back
// to the system (a deck changing records grew by a mebibyte and more a
// record); in the one heap all threads share, the next allocations reuse
// them. Mapping large blocks apart instead keeps memory flat too, but Qt's
// raster engine allocates its clip spans anew at every repaint, some
// hundreds of kilobytes each, and unmapping them costs every core a TLB
// flush at every tick. Set before main, while the process has one thread:
// a thread that has a heap of its own keeps it.
[[maybe_unused]] const int oneSharedHeap = mallopt(M_ARENA_MAX, 1);

// A painting handed to the pool thread. It goes through this atomic, not
// inside the task Qt queues: Qt's queue is not instrumented, so
// ThreadSanitizer would not see what the caller wrote reach the pool
// thread. The task itself carries nothing.
struct PaintJob {
    QImage& surface;
    const std::function<void(QPainter&)>& paint;
    std::binary_semaphore done { 0 };
};

std::atomic<PaintJob*> handedJob { nullptr };

void paintHandedJob()
{
    PaintJob* job = handedJob.exchange(nullptr, std::memory_order_acquire);
    {
        QPainter painter(&job->surface);
        job->paint(painter);
    }
    job->done.release();
}

}

void paintOnPoolThread(QImage& surface, const std::function<void(QPainter&)>& paint)
{
    PaintJob job { surface, paint };
    // One painting at a time: the caller waits for each.
    handedJob.store(&job, std::memory_order_release);
    QThreadPool::globalInstance()->start([] { paintHandedJob(); });
    job.done.acquire();
}

}
