// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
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
// A field of /proc/self/status given in kB ("VmRSS", "VmHWM"), in KiB;
// 0 when there is no such field.
double statusKibibytes(const std::string& field);

}
