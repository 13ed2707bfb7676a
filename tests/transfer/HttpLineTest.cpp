// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/HttpLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Expected {
    int length;
    std::string text;
    std::size_t rawBytes;
};

struct SplitCase {
    int line;
    std::string bytes;
    std::size_t size;
    std::vector<Expected> lines;
};

TEST(HttpLineSplitting, FollowsTheLineReadersRule)
{
    const std::string long5000(5000, 'a');
    const SplitCase cases[] = {
        { __LINE__, "GET / HTTP/1.1\r\n", 5000, { { 14, "GET / HTTP/1.1", 16 }, { -1, "", 0 } } },
        { __LINE__, "GET / HTTP/1.1\n\n", 5000, { { 14, "GET / HTTP/1.1", 15 }, { 0, "", 1 }, { -1, "", 0 } } },
        // Carriage returns anywhere are dropped, and counted as taken.
        { __LINE__, "a\rb\r\r\nc", 5000, { { 2, "ab", 6 }, { -1, "c", 1 } } },
        { __LINE__, "\r\n", 5000, { { 0, "", 2 }, { -1, "", 0 } } },
        // A line cut off by the end of the data is kept but reported as -1.
        { __LINE__, "GET / HTTP/1.1", 5000, { { -1, "GET / HTTP/1.1", 14 } } },
        { __LINE__, "", 5000, { { -1, "", 0 } } },
        // A line longer than the buffer comes back in pieces of size - 1.
        { __LINE__, "abcdefg\n", 4, { { 3, "abc", 3 }, { 3, "def", 3 }, { 1, "g", 2 }, { -1, "", 0 } } },
        { __LINE__, "abc\n", 4, { { 3, "abc", 3 }, { 0, "", 1 }, { -1, "", 0 } } },
        { __LINE__, long5000 + "\n", 5000,
          { { 4999, std::string(4999, 'a'), 4999 }, { 1, "a", 2 }, { -1, "", 0 } } },
        // Bytes of any value but CR and LF are kept, zero bytes included.
        { __LINE__, std::string("a\0b\xff\n", 5), 5000, { { 4, std::string("a\0b\xff", 4), 5 }, { -1, "", 0 } } },
    };
    for (const SplitCase& test : cases) {
        SCOPED_TRACE(test.line);
        std::vector<HttpLine> lines = splitHttpLines(test.bytes, test.size);
        ASSERT_EQ(lines.size(), test.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].length, test.lines[i].length);
            EXPECT_EQ(lines[i].text, test.lines[i].text);
            EXPECT_EQ(lines[i].rawBytes, test.lines[i].rawBytes);
        }
    }
}

}
