// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The server's line reader, as a rule over bytes: bytes go into a line one at
// a time; a carriage return is dropped wherever it stands, a line feed ends
// the line and is not kept, and a line that fills its buffer (size - 1 bytes,
// room being left for the terminating zero of the phone's buffers) comes back
// as it is, the rest following as the next line.
struct HttpLine {
    // The number of bytes kept, 0 for an empty line, -1 when the data ended
    // (or a read failed) before a line feed: `text` still holds what came.
    int length { -1 };
    std::string text;
    // Every byte the line took from the connection, its carriage returns and
    // line feed included: what an upload's part headers really occupy.
    std::size_t rawBytes { 0 };
};

class HttpLineAssembler {
public:
    // `size` counts the terminating zero: at most size - 1 bytes per line
    // (and at least one).
    explicit HttpLineAssembler(std::size_t size);

    // Takes the next byte; true once the line is complete (a line feed, or
    // the buffer full), when line() tells it.
    bool take(unsigned char byte);
    // The line so far, ended by a line feed or a full buffer.
    HttpLine line();
    // The line so far when the data ended before it was complete.
    HttpLine endOfData();

private:
    std::size_t m_capacity;
    HttpLine m_line;
};

// Splits `bytes` as the line reader reads them from a connection that then
// ends: every line up to and including the first one reported as -1.
std::vector<HttpLine> splitHttpLines(std::string_view bytes, std::size_t size);
