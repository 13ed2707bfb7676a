// SPDX-License-Identifier: GPL-3.0-or-later
// Anyone on the network can send the upload server any bytes: the line
// reader's rule, the request-line routing and the multipart head must take
// them without a memory fault or undefined behaviour, and keep their
// promises (lines within their buffer, every byte taken accounted for, names
// that come back whole from the page's links).

#include "transfer/HttpLine.h"
#include "transfer/HttpRequest.h"
#include "transfer/MultipartHead.h"
#include "transfer/UploadPage.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool promise)
{
    if (!promise)
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks a line buffer size, small ones splitting often.
    std::size_t lineSize = data[0] % 2 == 0 ? 5000 : 2 + data[0] % 64;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<HttpLine> lines = splitHttpLines(bytes, lineSize);
    std::size_t taken = 0;
    for (const HttpLine& line : lines) {
        check(line.text.size() <= lineSize - 1);
        check(line.length == -1 || line.length == static_cast<int>(line.text.size()));
        taken += line.rawBytes;
    }
    check(taken == bytes.size());

    std::size_t next = 0;
    HttpRoute route = dispatchRequest([&] { return next < lines.size() ? lines[next++] : HttpLine {}; });
    if (route.action == HttpAction::deleteFile) {
        std::string name = upload_page::percentDecode(route.argument);
        check(upload_page::percentDecode(upload_page::urlEscape(name)) == name);
        upload_page::row(name);
    }

    MultipartHead head;
    for (const HttpLine& line : lines) {
        if (head.take(line) != MultipartHead::State::requestHeaders && head.state() != MultipartHead::State::partHeaders)
            break;
    }
    if (head.state() == MultipartHead::State::fileData) {
        check(!head.fileName().empty() && head.fileName().size() <= MultipartHead::maximumFileNameLength);
        check(head.contentLength() > 0 && head.contentLength() <= MultipartHead::maximumContentLength);
        head.fileDataLength();
        if (std::optional<std::string> stored = storedFileName(head.fileName()))
            check(stored->find('/') == std::string::npos && stored->rfind("..", 0) != 0);
    }
    return 0;
}
