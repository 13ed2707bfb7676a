// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ProcessCounters.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

namespace testsupport {

namespace {

// Reads the process's own /proc/self entries afresh on every call and keeps nothing between calls,
// so a test takes one reading before the work and one after. Counts come from walking a directory,
// names and times from the small text files of each thread. Threads and descriptors can come and
// go during a walk, so a reading is no atomic snapshot. A directory that cannot be opened counts
// as 0 here.
std::size_t entriesIn(const char* directory)
{
    std::error_code error;
    return std::size_t(std::distance(std::filesystem::directory_iterator(directory, error), std::filesystem::directory_iterator()));
}

}

std::vector<std::string> openDescriptorTargets()
{
    std::vector<std::string> targets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // The iterator's own descriptor may be gone by the time it is read.
        std::error_code error;
        std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error)
            targets.push_back(std::move(target));
    }
    return targets;
}

std::size_t openDescriptorCount()
{
    // The walk itself holds a descriptor on the directory, which is counted too; compare two
    // counts rather than rely on one.
    return entriesIn("/proc/self/fd");
}

std::vector<std::string> threadNames()
{
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        // A thread that ends before its file is opened leaves an empty name in the list.
        std::getline(std::ifstream(task.path() / "comm"), name);
        names.push_back(std::move(name));
    }
    return names;
}

std::size_t threadCount()
{
    return entriesIn("/proc/self/task");
}

std::string threadName(long id)
{
    std::string name;
    std::getline(std::ifstream("/proc/self/task/" + std::to_string(id) + "/comm"), name);
    return name;
}

std::map<long, double> threadProcessorSeconds()
{
    std::map<long, double> seconds;
    const double tick = double(sysconf(_SC_CLK_TCK));
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::string line;
        std::getline(std::ifstream(task.path() / "stat"), line);
        // The name in parentheses may hold spaces: the fields follow its end.
        const size_t nameEnd = line.rfind(')');
        // An ended thread yields an empty line and is left out of the map.
        if (nameEnd == std::string::npos)
            continue;
        // Fields 14 and 15 of stat: user and system time, in clock ticks.
        std::istringstream fields(line.substr(nameEnd + 2));
        std::string field;
        double user = 0, system = 0;
        // Reading starts just past ") ", at field 3, hence the first index.
        for (int index = 3; fields >> field && index <= 15; ++index) {
            if (index == 14)
                user = std::strtod(field.c_str(), nullptr);
            if (index == 15)
                system = std::strtod(field.c_str(), nullptr);
        }
        // With 100 ticks a second, 150 user and 50 system ticks give 2.0 seconds.
        seconds[std::strtol(task.path().filename().c_str(), nullptr, 10)] = (user + system) / tick;
    }
    return seconds;
}

double statusKibibytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    const std::string label = field + ":";
    for (std::string line; std::getline(status, line);) {
        // Matches only at the line's start; the colon keeps "Vm" from matching "VmRSS:".
        if (line.rfind(label, 0) == 0)
            return std::strtod(line.c_str() + label.size(), nullptr);
    }
    return 0;
}

}
