#include "platform/screen/PoolPainting.h"

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <semaphore>

namespace platform {

void paintOnPoolThread(QImage& surface, const std::function<void(QPainter&)>& paint)
{
    // The handshake is the standard library's own, so that ThreadSanitizer
    // sees each side's writes reach the other; Qt's queue is not
    // instrumented.
    std::binary_semaphore handed { 0 };
    std::binary_semaphore done { 0 };
    QThreadPool::globalInstance()->start([&] {
        handed.acquire();
        {
            QPainter painter(&surface);
            paint(painter);
        }
        done.release();
    });
    handed.release();
    done.acquire();
}

}
