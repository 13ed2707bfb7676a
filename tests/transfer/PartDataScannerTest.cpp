// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/PartDataScanner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds bodies to a PartDataScanner in reads of several sizes and checks that it returns the bytes
// before the delimiter and nothing else. Each round of scan() asks for space, fills some of it and
// calls take() with the count, which returns the data that is certain by then. The delimiter's 12
// bytes may be spread over many reads, so the tests combine small blocks and chunks with data that
// imitates it.
const std::string delimiter = "\r\n--B0undary";

struct Scanned {
    std::string data;
    bool complete { false };
    std::size_t bytesTaken { 0 };
};

// Feeds `body` to a scanner `chunk` bytes at a time (at most its block),
// as reads from a connection bring it, until the delimiter comes.
Scanned scan(const std::string& body, std::size_t block, std::size_t chunk)
{
    PartDataScanner scanner(delimiter, block);
    Scanned result;
    while (!scanner.isComplete() && result.bytesTaken < body.size()) {
        std::span<char> space = scanner.space();
        // Never more than the scanner's space or the rest of the body. The scanner must always
        // offer at least one byte, or this loop would not end.
        std::size_t count = std::min({ chunk, space.size(), body.size() - result.bytesTaken });
        body.copy(space.data(), count, result.bytesTaken);
        result.bytesTaken += count;
        result.data += scanner.take(count);
    }
    result.complete = scanner.isComplete();
    return result;
}

TEST(PartDataScanner, HandsBackExactlyTheBytesBeforeTheDelimiter)
{
    struct Case {
        int line;
        std::string data;
    };
    // The false starts are 11 of the 12 delimiter bytes, once followed by other data and once by
    // the real delimiter. The last row is 5 + 2043 = 2048 bytes, so the delimiter begins just
    // behind a full block.
    const Case cases[] = {
        { __LINE__, "" },
        { __LINE__, "x" },
        { __LINE__, std::string(5000, 'a') },
        // Pieces of the delimiter inside the data are data.
        { __LINE__, "\r\n--B0undar" + std::string(10, 'x') },
        { __LINE__, "\r\n\r\n--\r\n--B0\r\n--B0undar" },
        { __LINE__, std::string(3000, '\r') },
        { __LINE__, std::string("\0\0\r\n-", 5) + std::string(2043, 'z') },
    };
    const std::string closing = delimiter + "--\r\n";
    for (const Case& test : cases) {
        // Blocks of 1 and 7 bytes cannot hold the delimiter, so a match has to carry over from one
        // to the next.
        for (std::size_t block : { 1u, 7u, 2048u }) {
            for (std::size_t chunk : { 1u, 3u, 2048u }) {
                SCOPED_TRACE(::testing::Message() << "line " << test.line << ", block " << block << ", chunk " << chunk);
                Scanned scanned = scan(test.data + closing, block, chunk);
                EXPECT_TRUE(scanned.complete);
                EXPECT_TRUE(scanned.data == test.data) << scanned.data.size() << " bytes of " << test.data.size();
                EXPECT_LE(scanned.bytesTaken, test.data.size() + closing.size());
            }
        }
    }
}

TEST(PartDataScanner, ABodyThatEndsBeforeTheDelimiterIsNeverComplete)
{
    const std::string data(4000, 'd');
    for (const std::string& body : { data, data + "\r\n--B0undar", data + "\r\n" }) {
        Scanned scanned = scan(body, 2048, 2048);
        EXPECT_FALSE(scanned.complete);
        // A prefix test: the 11 or 2 bytes that might have begun a delimiter must not come back as
        // data.
        EXPECT_TRUE(data.rfind(scanned.data, 0) == 0) << "what came is a part of the data";
    }
}

}
