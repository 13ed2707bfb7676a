// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>

// The program's own mutexes, annotated for Clang's thread-safety analysis
// (-Wthread-safety): a field marked SOLMIRA_GUARDED_BY(mutex) read or
// written without holding that mutex fails the Clang build. GCC, which the
// program is built with, sees plain std::mutex underneath and no
// annotations.

#if defined(__clang__)
#define SOLMIRA_THREAD_ANNOTATION(attribute) __attribute__((attribute))
#else
#define SOLMIRA_THREAD_ANNOTATION(attribute)
#endif

#define SOLMIRA_GUARDED_BY(mutex) SOLMIRA_THREAD_ANNOTATION(guarded_by(mutex))

namespace platform {

class SOLMIRA_THREAD_ANNOTATION(capability("mutex")) Mutex {
public:
    void lock() SOLMIRA_THREAD_ANNOTATION(acquire_capability()) { m_mutex.lock(); }
    void unlock() SOLMIRA_THREAD_ANNOTATION(release_capability()) { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

// Holds `mutex` for its scope, or until unlock().
class SOLMIRA_THREAD_ANNOTATION(scoped_lockable) MutexLock {
public:
    explicit MutexLock(Mutex& mutex) SOLMIRA_THREAD_ANNOTATION(acquire_capability(mutex))
        : m_mutex(mutex)
    {
        m_mutex.lock();
    }
    ~MutexLock() SOLMIRA_THREAD_ANNOTATION(release_capability())
    {
        if (m_locked)
            m_mutex.unlock();
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // Lets go before the end of the scope: for work that must not hold it.
    void unlock() SOLMIRA_THREAD_ANNOTATION(release_capability())
    {
        m_mutex.unlock();
        m_locked = false;
    }

private:
    Mutex& m_mutex;
    bool m_locked { true };
};

}
