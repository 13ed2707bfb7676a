#include "platform/screen/PoolPainting.h"

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <malloc.h>

#include <atomic>
#include <mutex>
#include <semaphore>

namespace platform {
namespace {

// Pictures are large, and many are made on the painting thread (a copy at
// the window's size, the parts of a new record): once a first large block
// is freed, glibc's allocator keeps the next ones in that thread's own heap
// instead of mapping each apart, and pictures freed there leave holes the
// system never gets back (a deck changing records grew by a mebibyte a
// record). A fixed threshold, glibc's own starting one, maps every large
// block apart and gives it back whole when it is freed.
void mapLargeBlocksApart()
{
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 128 * 1024); });
}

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
    mapLargeBlocksApart();
    PaintJob job { surface, paint };
    // One painting at a time: the caller waits for each.
    handedJob.store(&job, std::memory_order_release);
    QThreadPool::globalInstance()->start([] { paintHandedJob(); });
    job.done.acquire();
}

}
