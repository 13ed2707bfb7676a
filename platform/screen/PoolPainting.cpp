#include "platform/screen/PoolPainting.h"

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <malloc.h>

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

}

void paintOnPoolThread(QImage& surface, const std::function<void(QPainter&)>& paint)
{
    // The handshake is the standard library's own, so that ThreadSanitizer
    // sees each side's writes reach the other; Qt's queue is not
    // instrumented.
    mapLargeBlocksApart();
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
