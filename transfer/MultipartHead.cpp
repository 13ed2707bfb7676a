// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/MultipartHead.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// Parses the head of a form upload line by line. take() passes each line to the parser for the
// current state: the request headers give the boundary and the length, an empty line moves on to
// the part, and there a boundary line, a disposition and any other headers must follow in that
// order. The free functions each work on one line or name and keep no state. Once fileData or
// failed is reached, further lines change nothing.
bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// CR LF "--" before the closing boundary, "--" CR LF after it.
constexpr int64_t closingDelimiterFrame = 8;

}

std::optional<std::string> multipartBoundary(std::string_view line)
{
    constexpr std::string_view header = "Content-Type: multipart/form-data; boundary=";
    if (!startsWith(line, header))
        return std::nullopt;
    // The boundary is cut at the maximum length without an error. The header must match exactly,
    // letter case and spacing included.
    return std::string(line.substr(header.size(), MultipartHead::maximumBoundaryLength));
}

std::optional<int64_t> contentLength(std::string_view line)
{
    constexpr std::string_view header = "Content-Length: ";
    if (!startsWith(line, header))
        return std::nullopt;
    std::string_view value = line.substr(header.size());
    std::size_t at = 0;
    while (at < value.size() && isBlank(value[at]))
        ++at;
    bool negative = false;
    if (at < value.size() && (value[at] == '+' || value[at] == '-'))
        negative = value[at++] == '-';
    int64_t number = 0;
    constexpr int64_t largest = std::numeric_limits<int64_t>::max();
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
        int digit = value[at] - '0';
        // Tested before multiplying, so the number cannot overflow: after 922337203685477580 a
        // digit 7 still fits and gives the largest value, while an 8 exceeds the bound and is held
        // there. Further digits leave it at the largest, and its negative fits as well.
        number = number > (largest - digit) / 10 ? largest : number * 10 + digit;
    }
    return negative ? -number : number;
}

std::optional<std::string> dispositionFileName(std::string_view line)
{
    constexpr std::string_view key = "filename=\"";
    std::size_t start = line.find(key);
    if (start == std::string_view::npos)
        return std::nullopt;
    start += key.size();
    std::size_t end = line.find('"', start);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(line.substr(start, end - start));
}

std::string decodeFormFileName(std::string_view sentName)
{
    struct Escape {
        std::string_view upper, lower;
        char byte;
    };
    constexpr Escape escapes[] = { { "%22", "%22", '"' }, { "%0D", "%0d", '\r' }, { "%0A", "%0a", '\n' } };
    std::string decoded;
    decoded.reserve(sentName.size());
    // A single pass over the name: a percent sign that begins none of the three escapes is copied
    // like any other byte, so "%41" stays "%41" and "%2522" stays "%2522".
    for (std::size_t at = 0; at < sentName.size();) {
        std::string_view next = sentName.substr(at, 3);
        auto escape = std::find_if(std::begin(escapes), std::end(escapes),
                                   [next](const Escape& e) { return next == e.upper || next == e.lower; });
        if (escape != std::end(escapes)) {
            decoded.push_back(escape->byte);
            at += 3;
        } else {
            decoded.push_back(sentName[at++]);
        }
    }
    return decoded;
}

std::string_view lastPathComponent(std::string_view name)
{
    // "a/b" gives "b", and "a/" gives an empty view, which storedFileName() refuses.
    std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

bool hasControlCharacter(std::string_view name)
{
    return std::any_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would count as below
        // 0x20 without this cast.
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

std::optional<std::string> storedFileName(std::string_view sentName)
{
    std::string_view name = lastPathComponent(sentName);
    // Checked after the path is cut off, so "a/.." is refused as well; so is a longer name such as
    // "..notes". The length is counted in bytes, not characters.
    if (name.empty() || startsWith(name, "..") || name.size() > MultipartHead::maximumFileNameLength)
        return std::nullopt;
    return std::string(name);
}

MultipartHead::State MultipartHead::take(const HttpLine& line)
{
    switch (m_state) {
    case State::requestHeaders:
        takeRequestHeader(line);
        break;
    case State::partHeaders:
        takePartHeader(line);
        break;
    case State::fileData:
    case State::failed:
        break;
    }
    return m_state;
}

void MultipartHead::takeRequestHeader(const HttpLine& line)
{
    if (line.length < 0) {
        m_state = State::failed;
    } else if (line.length == 0) {
        // A body is only worth reading with a boundary to find its part by
        // and a length to find the file's end by.
        bool usable = !m_boundary.empty() && m_contentLength > 0;
        m_state = usable ? State::partHeaders : State::failed;
    } else if (std::optional<std::string> boundary = multipartBoundary(line.text)) {
        m_boundary = std::move(*boundary);
    } else if (std::optional<int64_t> length = ::contentLength(line.text)) {
        m_contentLength = *length;
        // Fails at the header itself, without waiting for the empty line that ends the request
        // headers.
        if (m_contentLength <= 0 || m_contentLength > maximumContentLength)
            m_state = State::failed;
    }
}

void MultipartHead::takePartHeader(const HttpLine& line)
{
    // Counted before the line is examined, so bodyBytesTaken() includes a line that makes the head
    // fail.
    m_bodyBytesTaken += static_cast<int64_t>(line.rawBytes);
    switch (m_partLine) {
    case PartLine::boundary:
        // The first two characters, "--" in a well-formed body, are not looked at.
        if (line.length < 2 || std::string_view(line.text).substr(2) != m_boundary)
            m_state = State::failed;
        // The body's own line ends also end the file's data.
        m_bareLineFeeds = line.rawBytes < line.text.size() + 2;
        m_partLine = PartLine::disposition;
        break;
    case PartLine::disposition: {
        std::optional<std::string> name;
        // The length is -1 for a line cut off by the end of the data, which may have lost part of
        // the name.
        if (startsWith(line.text, "Content-Disposition: ") && line.length >= 1)
            name = dispositionFileName(line.text);
        // A form sent without a chosen file has filename="", which ends here too.
        if (!name || name->empty()) {
            m_state = State::failed;
            break;
        }
        m_fileName = decodeFormFileName(*name);
        m_partLine = PartLine::others;
        break;
    }
    case PartLine::others:
        // The part's headers end at an empty line, or where the data ends.
        if (line.length <= 0)
            m_state = State::fileData;
        break;
    }
}

std::string MultipartHead::dataDelimiter() const
{
    // For a boundary "b", the line "--b" with a bare line feed takes 4 raw bytes for 3 of text,
    // fewer than the 5 of a full line end, so the delimiter becomes a line feed and "--b".
    return (m_bareLineFeeds ? "\n--" : "\r\n--") + m_boundary;
}

int64_t MultipartHead::fileDataLength() const
{
    // With a declared length of 200, 120 bytes taken by the head and a boundary of 10, the file
    // has 200 - 120 - 10 - 8 = 62 bytes.
    return m_contentLength - m_bodyBytesTaken - static_cast<int64_t>(m_boundary.size()) - closingDelimiterFrame;
}
