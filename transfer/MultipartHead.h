// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "transfer/HttpLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The head of an upload, as the upload page's form posts it: the request
// headers (Content-Type with the multipart boundary, Content-Length), then
// the first part's boundary line and headers with the file name. It is fed
// the lines of the connection one by one and knows when the file data
// begins and where it ends.
class MultipartHead {
public:
    // Uploads above this many bytes of request body are refused unasked.
    static constexpr int64_t maximumContentLength = 52428800;
    static constexpr std::size_t maximumBoundaryLength = 255;
    // The longest name a file system takes for one file.
    static constexpr std::size_t maximumFileNameLength = 255;

    enum class State { requestHeaders, partHeaders, fileData, failed };

    // Takes the next line read from the connection; answers the state after it.
    State take(const HttpLine& line);
    State state() const { return m_state; }

    const std::string& boundary() const { return m_boundary; }
    int64_t contentLength() const { return m_contentLength; }
    // The file name as the browser sent it, with what browsers encode in it
    // decoded (fileData only).
    const std::string& fileName() const { return m_fileName; }
    // What ends the file's data: a line end as the body's own, "--" and the
    // boundary (fileData only).
    std::string dataDelimiter() const;
    // How many bytes of the declared body the head took.
    int64_t bodyBytesTaken() const { return m_bodyBytesTaken; }
    // How many bytes of the body the file's content takes by the declared
    // length: the body less the bytes its boundary line and part headers
    // really took, line ends included, and less the closing delimiter (CR LF
    // "--" boundary "--" CR LF). 0 or less when the body is too short to hold
    // any. Only a measure of progress: the data ends at its delimiter.
    int64_t fileDataLength() const;

private:
    enum class PartLine { boundary, disposition, others };

    void takeRequestHeader(const HttpLine& line);
    void takePartHeader(const HttpLine& line);

    State m_state { State::requestHeaders };
    PartLine m_partLine { PartLine::boundary };
    std::string m_boundary;
    int64_t m_contentLength { 0 };
    std::string m_fileName;
    int64_t m_bodyBytesTaken { 0 };
    bool m_bareLineFeeds { false };
};

// The header parsers, each for one line; nothing when the line is not that
// header.
std::optional<std::string> multipartBoundary(std::string_view line);
// The decimal number at the start of the value: blanks skipped, an optional
// sign, the digits; what follows is ignored and no digits give 0. Values too
// large for 64 bits stay at the largest.
std::optional<int64_t> contentLength(std::string_view line);
// The text between filename=" and the next double quote of a
// Content-Disposition line, as it stands.
std::optional<std::string> dispositionFileName(std::string_view line);
// A file name as browsers send it in a form: "%22", "%0D" and "%0A" stand
// for the double quote, carriage return and line feed they may not write
// there; every other byte stands for itself.
std::string decodeFormFileName(std::string_view sentName);

// The last "/"-separated part of a name.
std::string_view lastPathComponent(std::string_view name);
// Whether a name holds a NUL or another control character: the system
// would read it as another name than the one shown, or cut it short.
bool hasControlCharacter(std::string_view name);

// The name an upload is stored under: the last "/"-separated part of the
// name sent, nothing when that is empty, begins with ".." or is longer than
// a file system takes.
std::optional<std::string> storedFileName(std::string_view sentName);
