// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/HttpLine.h"

namespace {

// Turns a stream of bytes into lines, for a connection read byte by byte and for a whole string
// alike. take() collects until it returns true; then line(), or endOfData() when the bytes run
// out, hands the line over and starts an empty one.
constexpr unsigned char carriageReturn = 13;
constexpr unsigned char lineFeed = 10;

}

HttpLineAssembler::HttpLineAssembler(std::size_t size)
    : m_capacity(size > 2 ? size - 1 : 1)
{
    m_line.text.reserve(m_capacity);
}

bool HttpLineAssembler::take(unsigned char byte)
{
    ++m_line.rawBytes;
    if (byte == lineFeed)
        return true;
    if (byte != carriageReturn)
        m_line.text.push_back(static_cast<char>(byte));
    // With a size of 4, "abc" and a line feed give "abc" at the third byte, then the line feed
    // alone as an empty line of length 0.
    return m_line.text.size() >= m_capacity;
}

HttpLine HttpLineAssembler::line()
{
    HttpLine done = std::move(m_line);
    done.length = static_cast<int>(done.text.size());
    m_line = {};
    m_line.text.reserve(m_capacity);
    return done;
}

HttpLine HttpLineAssembler::endOfData()
{
    HttpLine done = line();
    done.length = -1;
    return done;
}

std::vector<HttpLine> splitHttpLines(std::string_view bytes, std::size_t size)
{
    std::vector<HttpLine> lines;
    HttpLineAssembler assembler(size);
    for (unsigned char byte : bytes) {
        if (assembler.take(byte))
            lines.push_back(assembler.line());
    }
    lines.push_back(assembler.endOfData());
    return lines;
}
