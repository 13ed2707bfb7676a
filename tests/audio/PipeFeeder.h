#pragma once

#include <filesystem>
#include <thread>
#include <vector>

namespace fixtures {

// A named pipe at `path` fed with `bytes` by a thread of its own: a stream
// that cannot seek. The thread waits up to ten seconds for a reader, writes
// what the reader takes and ends when the reader closes; destruction joins it
// and removes the pipe.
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
    std::thread m_thread;
};

}
