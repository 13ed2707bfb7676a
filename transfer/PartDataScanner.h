// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Where an upload's file data ends, found as the body streams in: at the
// first delimiter (a line end, "--" and the boundary), whatever the
// request's Content-Length claims. Bytes are received straight into the
// scanner's buffer; it hands back those that are surely file data and holds
// back the few that may be the start of the delimiter.
class PartDataScanner {
public:
    // Receives at most `blockBytes` bytes at a time.
    PartDataScanner(std::string delimiter, std::size_t blockBytes);

    // Where the next bytes from the connection go (at most blockBytes).
    std::span<char> space();
    // Takes `count` bytes just received into space(); answers the file data
    // they complete, valid until the next space().
    std::string_view take(std::size_t count);
    // The delimiter has come: all of the file's data has been handed back.
    bool isComplete() const { return m_complete; }

private:
    std::string m_delimiter;
    std::size_t m_blockBytes;
    std::vector<char> m_buffer;
    // Bytes at the front of the buffer not yet handed back, and those handed
    // back last (which space() drops).
    std::size_t m_held { 0 };
    std::size_t m_handedBack { 0 };
    bool m_complete { false };
};
