#include "tests/audio/PipeFeeder.h"

#include <cerrno>
#include <chrono>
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
    m_isReady = mkfifo(m_path.c_str(), 0600) == 0;
    if (m_isReady)
        m_thread = std::thread([this] { feed(); });
}

PipeFeeder::~PipeFeeder()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_isReady)
        unlink(m_path.c_str());
}

void PipeFeeder::feed()
{
    // A reader that closes early must not end the test process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    // Opening for writing without blocking fails until a reader is there.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int descriptor = -1;
    while ((descriptor = open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
        if (errno != ENXIO || std::chrono::steady_clock::now() > deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    size_t written = 0;
    while (written < m_bytes.size()) {
        ssize_t count = write(descriptor, m_bytes.data() + written, m_bytes.size() - written);
        if (count <= 0)
            break;
        written += size_t(count);
    }
    close(descriptor);
}

}
