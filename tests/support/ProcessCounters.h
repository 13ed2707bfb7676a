// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// What the kernel counts for this process (/proc/self), for tests that
// check that work leaves nothing behind: descriptors, threads, memory.

// What each open descriptor refers to ("socket:[…]", a path, "pipe:[…]").
std::vector<std::string> openDescriptorTargets();
std::size_t openDescriptorCount();
// The name of each of the process's threads.
std::vector<std::string> threadNames();
std::size_t threadCount();
// The name of the thread `id`; empty once it has ended.
std::string threadName(long id);
// Each thread's processor time so far (user and system), in seconds, by
// the thread's id: what a thread has cost between two looks.
std::map<long, double> threadProcessorSeconds();
// A field of /proc/self/status given in kB ("VmRSS", "VmHWM"), in KiB;
// 0 when there is no such field.
double statusKibibytes(const std::string& field);

}
