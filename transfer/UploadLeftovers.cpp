// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/UploadLeftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace upload_leftovers {
namespace {

// A fixed table, so that a signal handler can walk it: no allocation, no lock.
struct Slot {
    enum State : int { free, filling, live };
    std::atomic<int> state { free };
    char path[PATH_MAX] {};
};
// Each connection writes at most one upload at a time; twice as many
// slots leave room for screens opened again while an old one finishes.
std::array<Slot, 16> slots;

constexpr std::size_t randomCharacters = 6;

bool isNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void removeAndEnd(int signal)
{
    removeUnderWay();
    // The handler was reset on entry: raised again, the signal ends the
    // program as it would have without us.
    std::raise(signal);
}

void removeOnSignal(int signal)
{
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
        return;
    struct sigaction handler {};
    handler.sa_handler = removeAndEnd;
    handler.sa_flags = SA_RESETHAND;
    sigemptyset(&handler.sa_mask);
    ::sigaction(signal, &handler, nullptr);
}

// Whether the file at `path` is an upload of an earlier run: a regular file,
// last changed before `since`, that no upload under way holds locked.
bool isStale(const std::string& path, std::chrono::system_clock::time_point since)
{
    int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat status {};
    bool stale = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode)
        && std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
               std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)))
            < since
        && ::flock(file, LOCK_EX | LOCK_NB) == 0;
    ::close(file);
    return stale;
}

}

bool isUploadName(std::string_view name)
{
    if (name.size() != namePrefix.size() + randomCharacters || name.substr(0, namePrefix.size()) != namePrefix)
        return false;
    for (char c : name.substr(namePrefix.size())) {
        if (!isNameCharacter(c))
            return false;
    }
    return true;
}

int add(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (std::size_t index = 0; index < slots.size(); ++index) {
        int expected = Slot::free;
        if (!slots[index].state.compare_exchange_strong(expected, Slot::filling, std::memory_order_acquire))
            continue;
        std::memcpy(slots[index].path, path.c_str(), path.size() + 1);
        slots[index].state.store(Slot::live, std::memory_order_release);
        return static_cast<int>(index);
    }
    return -1;
}

void remove(int slot)
{
    if (slot >= 0 && static_cast<std::size_t>(slot) < slots.size())
        slots[static_cast<std::size_t>(slot)].state.store(Slot::free, std::memory_order_release);
}

void removeUnderWay()
{
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) == Slot::live)
            ::unlink(slot.path);
    }
}

void removeStale(const std::string& directory, std::chrono::system_clock::time_point since)
{
    DIR* listing = ::opendir(directory.c_str());
    if (!listing)
        return;
    while (dirent* entry = ::readdir(listing)) {
        std::string path = directory + "/" + entry->d_name;
        if (isUploadName(entry->d_name) && isStale(path, since))
            ::unlink(path.c_str());
    }
    ::closedir(listing);
}

void removeOnExit()
{
    [[maybe_unused]] static const bool registered = std::atexit(removeUnderWay) == 0;
    removeOnSignal(SIGTERM);
    removeOnSignal(SIGINT);
    std::signal(SIGXFSZ, SIG_IGN);
}

}
