// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/render/PoolPainting.h"

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <atomic>
#include <cassert>
#include <semaphore>

namespace platform {
namespace {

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
#ifndef NDEBUG
    static std::atomic<bool> serving { false };
    const bool servingAnother = serving.exchange(true);
    assert(!servingAnother && "paintOnPoolThread serves one caller at a time");
#endif
    PaintJob job { surface, paint };
    handedJob.store(&job, std::memory_order_release);
    QThreadPool::globalInstance()->start([] { paintHandedJob(); });
    job.done.acquire();
#ifndef NDEBUG
    serving.store(false);
#endif
}

}
