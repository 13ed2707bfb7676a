// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/MultipartHead.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Checks the parsers for single header lines with tables of inputs, then feeds whole upload
// requests line by line to MultipartHead. The parsers find, cut, decode and vet a file name in
// separate steps, so each table shows what one step leaves to the others. The MultipartHead tests
// share one boundary, one Content-Type line and one block of binary data, and go through readHead,
// which stops where the head ends or fails. They check the final state first, then the name,
// length, delimiter and byte count that a reader of the data needs.
TEST(MultipartHeaders, ContentLengthReadsTheLeadingNumber)
{
    struct Case {
        // The row's own source line, so that a failure shown through SCOPED_TRACE leads to the row
        // and not just to the loop.
        int line;
        std::string header;
        // No value means that the line is not this header at all; 0 means that it is, but holds no
        // number.
        std::optional<int64_t> length;
    };
    // The header name must stand at the very start, in this case, with a colon and one space;
    // further spaces belong to the number and are skipped. A sign is kept, so callers must expect
    // negative lengths, and the 23 digits of the overflowing row end at INT64_MAX instead of
    // wrapping round.
    const Case cases[] = {
        { __LINE__, "Content-Length: 1234", 1234 },
        { __LINE__, "Content-Length:   77 bytes", 77 },
        { __LINE__, "Content-Length: +5", 5 },
        { __LINE__, "Content-Length: -5", -5 },
        { __LINE__, "Content-Length: x", 0 },
        { __LINE__, "Content-Length: ", 0 },
        { __LINE__, "Content-Length: 99999999999999999999999", INT64_MAX },
        { __LINE__, "content-length: 12", std::nullopt },
        { __LINE__, "Content-Length:12", std::nullopt },
        { __LINE__, " Content-Length: 12", std::nullopt },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(contentLength(test.header), test.length);
    }
}

TEST(MultipartHeaders, BoundaryAndFileNameAreTakenAsSent)
{
    EXPECT_EQ(multipartBoundary("Content-Type: multipart/form-data; boundary=----abc"), "----abc");
    // Unlike a file name, a boundary is cut: of 300 characters the first 255 stay.
    EXPECT_EQ(multipartBoundary("Content-Type: multipart/form-data; boundary=" + std::string(300, 'b')),
              std::string(255, 'b'));
    EXPECT_EQ(multipartBoundary("Content-Type: text/plain"), std::nullopt);

    struct Case {
        int line;
        std::string header;
        std::optional<std::string> name;
    };
    // An empty name and a missing one differ: filename="" gives an empty string, while no filename
    // or an unclosed quote gives no value. Directories and UTF-8 bytes pass through unchanged.
    const Case cases[] = {
        { __LINE__, "Content-Disposition: form-data; name=\"uploadfile\"; filename=\"loop.wav\"", "loop.wav" },
        { __LINE__, "Content-Disposition: form-data; name=\"uploadfile\"; filename=\"\"", "" },
        { __LINE__, "Content-Disposition: form-data; name=\"uploadfile\"; filename=\"music/loop.wav\"", "music/loop.wav" },
        { __LINE__, "Content-Disposition: form-data; filename=\"Caf\xc3\xa9.wav\"", "Caf\xc3\xa9.wav" },
        { __LINE__, "Content-Disposition: form-data; filename=\"open", std::nullopt },
        { __LINE__, "Content-Disposition: form-data; name=\"uploadfile\"", std::nullopt },
        // Taken whole: a long name is refused later, never cut to another.
        { __LINE__, "Content-Disposition: filename=\"" + std::string(300, 'n') + "\"", std::string(300, 'n') },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(dispositionFileName(test.header), test.name);
    }
}

TEST(MultipartHeaders, TheStoredNameIsTheLastPathPartAndNeverBeginsWithTwoDots)
{
    struct Case {
        int line;
        std::string sent;
        std::optional<std::string> stored;
    };
    // The 255 byte limit counts only the part behind the last slash: 251 + 4 bytes are stored, 252
    // + 4 are refused, and "music/" in front of 255 bytes does no harm. Dots in the directories
    // vanish with them, but a last part that starts with two dots is refused even when more
    // follows.
    const Case cases[] = {
        { __LINE__, "loop.wav", "loop.wav" },
        { __LINE__, "music/loop.wav", "loop.wav" },
        { __LINE__, "/etc/../../loop.wav", "loop.wav" },
        { __LINE__, ".loop.wav", ".loop.wav" },
        { __LINE__, "..loop.wav", std::nullopt },
        { __LINE__, "music/..", std::nullopt },
        { __LINE__, "music/", std::nullopt },
        { __LINE__, "", std::nullopt },
        { __LINE__, std::string(251, 'a') + ".wav", std::string(251, 'a') + ".wav" },
        { __LINE__, std::string(252, 'a') + ".wav", std::nullopt },
        { __LINE__, "music/" + std::string(251, 'a') + ".wav", std::string(251, 'a') + ".wav" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(storedFileName(test.sent), test.stored);
    }
}

TEST(MultipartHeaders, WhatBrowsersEncodeInAFileNameIsDecoded)
{
    struct Case {
        int line;
        std::string sent;
        std::string decoded;
    };
    // Only %22, %0D and %0A are decoded, with hex letters in either case. In "%%22" the first
    // percent sign stays and the scan goes on at the next character, which does begin an escape;
    // "%2" ends too early to be one.
    const Case cases[] = {
        { __LINE__, "q%22uote.wav", "q\"uote.wav" },
        { __LINE__, "a%0Db%0Ac.wav", "a\rb\nc.wav" },
        { __LINE__, "a%0db%0ac.wav", "a\rb\nc.wav" },
        // Nothing else is an escape: a name may hold "%" as it is.
        { __LINE__, "100%20pure.wav", "100%20pure.wav" },
        { __LINE__, "50%.wav", "50%.wav" },
        { __LINE__, "%2", "%2" },
        { __LINE__, "%%22", "%\"" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(decodeFormFileName(test.sent), test.decoded);
    }
}

TEST(MultipartHeaders, ControlCharactersAreFoundAnywhereInAName)
{
    struct Case {
        int line;
        std::string name;
        bool found;
    };
    // The UTF-8 bytes c3 and a9 must not count, though they are negative where char is signed and
    // so compare as less than 0x20. The name with a zero byte is given its length of 9, as a plain
    // literal would end at "ab".
    const Case cases[] = {
        { __LINE__, "My Song.wav", false },
        { __LINE__, "Caf\xc3\xa9.wav", false },
        { __LINE__, std::string("ab\0cd.wav", 9), true },
        { __LINE__, "My Song.wav\n.txt", true },
        { __LINE__, "tab\there.wav", true },
        { __LINE__, "del\x7f.wav", true },
        { __LINE__, "\x1f", true },
        { __LINE__, "", false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(hasControlCharacter(test.name), test.found);
    }
}

// Feeds the lines of `bytes` until the head is read or has failed.
MultipartHead readHead(const std::string& bytes)
{
    MultipartHead head;
    for (const HttpLine& line : splitHttpLines(bytes, 5000)) {
        // Stopping at fileData matters because the data holds line feeds of its own and would
        // otherwise be taken as more header lines. The loop adds no sign of its own when the lines
        // run out, so a request that is cut off must already have failed by then.
        if (head.take(line) == MultipartHead::State::fileData || head.state() == MultipartHead::State::failed)
            break;
    }
    return head;
}

// Appends a Content-Length that fits `body`; each line in `headers` must bring its own line
// ending.
std::string request(const std::string& headers, const std::string& body)
{
    return "POST /upload HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n" + headers + "Content-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Must stay above multipartType, which is built from it when the program starts.
const std::string boundary = "----WebKitFormBoundaryb9Yq2xLz";
const std::string multipartType = "Content-Type: multipart/form-data; boundary=" + boundary + "\r\n";
constexpr char dataStart[] = "RIFF\0\0\0\0WAVE\r\n--x\n";
// The array's size less its terminator keeps the zero bytes: 18 + 100 = 118 bytes. The line break
// and two dashes among them look like the start of a delimiter.
const std::string data = std::string(dataStart, sizeof dataStart - 1) + std::string(100, '\x7f');

TEST(MultipartHead, FindsTheFileDataExactlyWhateverThePartHeadersAre)
{
    struct Case {
        int line;
        std::string partHeaders;
    };
    const std::string closing = "\r\n--" + boundary + "--\r\n";
    const Case cases[] = {
        // The browser's usual part.
        { __LINE__, "Content-Disposition: form-data; name=\"uploadfile\"; filename=\"a.wav\"\r\n"
                    "Content-Type: audio/wav\r\n\r\n" },
        { __LINE__, "Content-Disposition: form-data; name=\"uploadfile\"; filename=\"a.wav\"\r\n\r\n" },
        { __LINE__, "Content-Disposition: form-data; name=\"uploadfile\"; filename=\"a.wav\"\r\n"
                    "Content-Type: audio/wav\r\nContent-Transfer-Encoding: binary\r\n\r\n" },
        // Bare line feeds, as some clients send them.
        { __LINE__, "Content-Disposition: form-data; name=\"uploadfile\"; filename=\"a.wav\"\n"
                    "Content-Type: audio/wav\n\n" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        std::string head = "--" + boundary + "\r\n" + test.partHeaders;
        std::string bytes = request(multipartType, head + data + closing);
        MultipartHead parsed = readHead(bytes);
        ASSERT_EQ(parsed.state(), MultipartHead::State::fileData);
        EXPECT_EQ(parsed.fileName(), "a.wav");
        // No data line was fed, so the length has to follow from Content-Length: the body less the
        // part's head and the 38 bytes of `closing`.
        EXPECT_EQ(parsed.fileDataLength(), static_cast<int64_t>(data.size()));
        // The last row ends its part headers with bare line feeds but its boundary line with CR
        // LF, and the delimiter still begins with CR LF: the boundary line decides.
        EXPECT_EQ(parsed.dataDelimiter(), "\r\n--" + boundary);
    }
}

TEST(MultipartHead, ABodyWithBareLineFeedsEndsItsDataAtABareLineFeed)
{
    std::string head = "--" + boundary + "\nContent-Disposition: form-data; name=\"uploadfile\"; filename=\"q%22.wav\"\n\n";
    MultipartHead parsed = readHead(request(multipartType, head + data + "\n--" + boundary + "--\n"));
    ASSERT_EQ(parsed.state(), MultipartHead::State::fileData);
    EXPECT_EQ(parsed.dataDelimiter(), "\n--" + boundary);
    EXPECT_EQ(parsed.fileName(), "q\".wav");
    // Counted from the start of the body, not of the request: 33 bytes of boundary line, 71 of
    // header and the empty line's one make 105, the offset of the first data byte.
    EXPECT_EQ(parsed.bodyBytesTaken(), static_cast<int64_t>(head.size()));
}

TEST(MultipartHead, RefusesWhatCannotBeAnUploadFromThePage)
{
    struct Case {
        int line;
        std::string bytes;
    };
    const std::string part = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"uploadfile\"; filename=\"a.wav\"\r\n\r\n";
    // Each row spoils one thing in an upload that would otherwise pass. Those about Content-Length
    // are written out by hand, since request() would add a fitting one.
    const Case cases[] = {
        { __LINE__, "POST / HTTP/1.1\r\n" + multipartType + "\r\n" + part },
        { __LINE__, "POST / HTTP/1.1\r\n" + multipartType + "Content-Length: 0\r\n\r\n" + part },
        { __LINE__, "POST / HTTP/1.1\r\n" + multipartType + "Content-Length: -3\r\n\r\n" + part },
        { __LINE__, "POST / HTTP/1.1\r\n" + multipartType + "Content-Length: 52428801\r\n\r\n" + part },
        { __LINE__, request("", part) },
        { __LINE__, request(multipartType, "--otherboundary\r\n" + part.substr(part.find('\n') + 1)) },
        { __LINE__, request(multipartType, "--" + boundary + "\r\nContent-Type: audio/wav\r\n\r\n") },
        { __LINE__, request(multipartType, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"uploadfile\"; filename=\"\"\r\n\r\n") },
        { __LINE__, request(multipartType, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"uploadfile\"\r\n\r\n") },
        // Cut off in the request headers.
        { __LINE__, "POST / HTTP/1.1\r\n" + multipartType + "Content-Length: 40\r\n" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(readHead(test.bytes).state(), MultipartHead::State::failed);
    }
}

TEST(MultipartHead, AcceptsTheLargestUploadAndNoMore)
{
    std::string part = "--" + boundary + "\r\nContent-Disposition: form-data; filename=\"a.wav\"\r\n\r\n";
    // 52428800 is 50 * 1024 * 1024. No such body is needed, because the head is judged by the
    // length it declares.
    std::string atLimit = "POST / HTTP/1.1\r\n" + multipartType + "Content-Length: 52428800\r\n\r\n" + part;
    EXPECT_EQ(readHead(atLimit).state(), MultipartHead::State::fileData);
    std::string over = "POST / HTTP/1.1\r\n" + multipartType + "Content-Length: 52428801\r\n\r\n" + part;
    EXPECT_EQ(readHead(over).state(), MultipartHead::State::failed);
}

}
