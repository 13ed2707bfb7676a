// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/PipeFeeder.h"

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fixtures {

PipeFeeder::PipeFeeder(const std::filesystem::path& path, std::vector<unsigned char> bytes)
    : m_path(path)
    , m_bytes(std::move(bytes))
{
    if (mkfifo(m_path.c_str(), 0600) != 0)
        return;
    // A read end of the feeder's own lets the write end open at once, so the
    // pipe has its writer before the constructor returns: a reader that opens
    // without waiting finds the stream, not its end, however soon it comes.
    m_ownReadEnd = open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    m_writeEnd = m_ownReadEnd < 0 ? -1 : open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
    m_isReady = m_writeEnd >= 0;
    if (m_isReady)
        m_thread = std::thread([this] { feed(); });
}

PipeFeeder::~PipeFeeder()
{
    // Without the feeder's own read end, a write that no reader takes any
    // more fails and the feeding ends.
    if (m_ownReadEnd >= 0)
        close(m_ownReadEnd);
    if (m_thread.joinable())
        m_thread.join();
    else if (m_writeEnd >= 0)
        close(m_writeEnd);
    unlink(m_path.c_str());
}

void PipeFeeder::feed()
{
    // A reader that closes early must not end the test process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    size_t written = 0;
    while (written < m_bytes.size()) {
        ssize_t count = write(m_writeEnd, m_bytes.data() + written, m_bytes.size() - written);
        if (count <= 0)
            break;
        written += size_t(count);
    }
    close(m_writeEnd);
}

}
