// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/PartDataScanner.h"

#include <algorithm>
#include <cstring>

// Separates a part's data from the delimiter that ends it, block by block. The caller fills the
// span from space() and passes the count to take(), whose result points into m_buffer and must be
// used before the next space() moves the bytes.
PartDataScanner::PartDataScanner(std::string delimiter, std::size_t blockBytes)
    : m_delimiter(std::move(delimiter))
    , m_blockBytes(blockBytes)
    , m_buffer(m_delimiter.size() + blockBytes)
{
}

std::span<char> PartDataScanner::space()
{
    // What may still be the delimiter's start moves to the front.
    std::size_t kept = m_held - m_handedBack;
    if (m_handedBack > 0 && kept > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + m_handedBack, kept);
    m_held = kept;
    m_handedBack = 0;
    return { m_buffer.data() + m_held, m_complete ? 0 : m_blockBytes };
}

std::string_view PartDataScanner::take(std::size_t count)
{
    m_held += std::min(count, m_blockBytes);
    std::string_view bytes(m_buffer.data(), m_held);
    std::size_t end = bytes.find(m_delimiter);
    if (end != std::string_view::npos) {
        m_complete = true;
        // Marks all held bytes as used: whatever follows the delimiter is dropped.
        m_handedBack = m_held;
        return bytes.substr(0, end);
    }
    // No delimiter starts before the last delimiter-length-less-one bytes.
    m_handedBack = m_held > m_delimiter.size() - 1 ? m_held - (m_delimiter.size() - 1) : 0;
    // With a delimiter of 6 bytes and 10 held, 5 are handed back and 5 wait, since they may begin
    // a delimiter split between two blocks.
    return bytes.substr(0, m_handedBack);
}
