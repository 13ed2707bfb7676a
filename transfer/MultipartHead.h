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
    static constexpr std::size_t maximumFileNameLength = 255;

    enum class State { requestHeaders, partHeaders, fileData, failed };

    // Takes the next line read from the connection; answers the state after it.
    State take(const HttpLine& line);
    State state() const { return m_state; }

    const std::string& boundary() const { return m_boundary; }
    int64_t contentLength() const { return m_contentLength; }
    // The file name as the browser sent it (fileData only).
    const std::string& fileName() const { return m_fileName; }
    // How many bytes of the body the file's content takes: the body less the
    // bytes its boundary line and part headers really took, line ends
    // included, and less the closing delimiter (CR LF "--" boundary "--"
    // CR LF). 0 or less when the body is too short to hold any.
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
};

// The header parsers, each for one line; nothing when the line is not that
// header.
std::optional<std::string> multipartBoundary(std::string_view line);
// The decimal number at the start of the value: blanks skipped, an optional
// sign, the digits; what follows is ignored and no digits give 0. Values too
// large for 64 bits stay at the largest.
std::optional<int64_t> contentLength(std::string_view line);
// The text between filename=" and the next double quote of a
// Content-Disposition line (its first 255 bytes).
std::optional<std::string> dispositionFileName(std::string_view line);

// The name an upload is stored under: the last "/"-separated part of the
// name sent, nothing when that is empty or begins with "..".
std::optional<std::string> storedFileName(std::string_view sentName);
