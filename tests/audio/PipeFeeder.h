// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <thread>
#include <vector>

namespace fixtures {

// A named pipe at `path` fed with `bytes` by a thread of its own: a stream
// that cannot seek. The pipe has its writer from the start; the thread writes
// what the pipe and its reader take and ends when all is written or, at
// destruction, when no reader takes more. Destruction joins it and removes
// the pipe.
class PipeFeeder {
public:
    PipeFeeder(const std::filesystem::path& path, std::vector<unsigned char> bytes);
    ~PipeFeeder();
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;

    // Whether the pipe was made (the feeding thread runs only then).
    bool isReady() const { return m_isReady; }

private:
    void feed();

    std::filesystem::path m_path;
    std::vector<unsigned char> m_bytes;
    bool m_isReady { false };
    int m_ownReadEnd { -1 };
    int m_writeEnd { -1 };
    std::thread m_thread;
};

}
