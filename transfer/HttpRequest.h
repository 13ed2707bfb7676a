// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "transfer/HttpLine.h"

#include <functional>
#include <string>
#include <string_view>

// What the server does with a request, decided from its request line alone.
enum class HttpAction {
    close,      // no answer: an empty line, an unknown method
    upload,     // any line that begins with "POST"
    uploadPage, // "GET / "
    image,      // one of the page's two pictures
    deleteFile, // "GET /delete/..."
    denied,     // any other GET path, and a name to delete that holds a control character
};

struct HttpRoute {
    HttpAction action { HttpAction::close };
    // image: the file of the resource directory; deleteFile: the text after
    // "delete/", still percent-encoded.
    std::string argument;
    // image: its MIME type.
    std::string mimeType;

    bool operator==(const HttpRoute&) const = default;
};

// The first line of a request (or, after a "PUT ", the last line its headers
// were skipped to), tested by case-sensitive prefixes in a fixed order.
HttpRoute routeRequestLine(std::string_view line);

// Reads a request's lines with `readLine` (the connection's line reader) as
// far as routing needs: the request line, and for "PUT " the header lines up
// to an empty line or the end of the data. An empty first line is closed
// without an answer; one cut off by the end of the data is still routed.
HttpRoute dispatchRequest(const std::function<HttpLine()>& readLine);
