// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/HttpRequest.h"

#include "transfer/MultipartHead.h"
#include "transfer/UploadPage.h"

namespace {

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The text after "GET /" without the protocol version: cut at its last space.
std::string_view getPath(std::string_view line)
{
    std::string_view path = line.substr(std::string_view("GET /").size());
    std::size_t lastSpace = path.rfind(' ');
    return lastSpace == std::string_view::npos ? path : path.substr(0, lastSpace);
}

HttpRoute routeGetPath(std::string_view path)
{
    if (startsWith(path, "delete.jpg"))
        return { HttpAction::image, "html_delete.jpg", "image/jpeg" };
    if (startsWith(path, "SolmiraIcon.jpg"))
        return { HttpAction::image, "SolmiraIcon.jpg", "image/jpeg" };
    constexpr std::string_view deletePrefix = "delete/";
    if (startsWith(path, deletePrefix)) {
        std::string_view name = path.substr(deletePrefix.size());
        // An escaped NUL or line end would make the name asked about and
        // the file removed two different ones: refused unasked.
        if (hasControlCharacter(upload_page::percentDecode(name)))
            return { HttpAction::denied, {}, {} };
        return { HttpAction::deleteFile, std::string(name), {} };
    }
    return { HttpAction::denied, {}, {} };
}

}

HttpRoute routeRequestLine(std::string_view line)
{
    if (startsWith(line, "POST"))
        return { HttpAction::upload, {}, {} };
    if (startsWith(line, "GET / "))
        return { HttpAction::uploadPage, {}, {} };
    if (startsWith(line, "GET /"))
        return routeGetPath(getPath(line));
    return {};
}

HttpRoute dispatchRequest(const std::function<HttpLine()>& readLine)
{
    HttpLine line = readLine();
    if (line.length == 0)
        return {};
    if (startsWith(line.text, "PUT ")) {
        // Its body is never wanted; whatever the last line read says is
        // routed like a request line, an empty one matching nothing.
        do
            line = readLine();
        while (line.length > 0);
    }
    return routeRequestLine(line.text);
}
