// SPDX-License-Identifier: GPL-3.0-or-later
// Anyone on the network can send the upload server any bytes: the line
// reader's rule, the request-line routing, the multipart head and the search
// for the end of the file's data must take them without a memory fault or
// undefined behaviour, and keep their promises (lines within their buffer,
// every byte taken accounted for, names that come back whole from the page's
// links, no control character in a name that is asked about or stored, the
// file's data ending exactly at its delimiter).

#include "transfer/HttpLine.h"
#include "transfer/HttpRequest.h"
#include "transfer/MultipartHead.h"
#include "transfer/PartDataScanner.h"
#include "transfer/UploadPage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void check(bool promise)
{
    if (!promise)
        std::abort();
}

// Feeds `body` to a scanner in reads of `chunk` bytes (at most its block)
// and checks that what it hands back ends exactly where the delimiter begins.
void scanFileData(std::string_view body, const std::string& delimiter, std::size_t block, std::size_t chunk)
{
    PartDataScanner scanner(delimiter, block);
    std::string data;
    std::size_t fed = 0;
    while (!scanner.isComplete() && fed < body.size()) {
        std::span<char> space = scanner.space();
        std::size_t count = std::min({ chunk, space.size(), body.size() - fed });
        std::memcpy(space.data(), body.data() + fed, count);
        fed += count;
        data += scanner.take(count);
    }
    check(body.substr(0, data.size()) == data);
    std::size_t end = body.find(delimiter);
    if (scanner.isComplete())
        check(end == data.size());
    else
        check(end == std::string_view::npos || end + delimiter.size() > fed);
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
        check(!hasControlCharacter(name));
        check(upload_page::percentDecode(upload_page::urlEscape(name)) == name);
        upload_page::row(name);
        upload_page::row(name, upload_page::DeleteLink::none);
    }

    MultipartHead head;
    std::size_t headBytes = 0;
    for (const HttpLine& line : lines) {
        headBytes += line.rawBytes;
        if (head.take(line) != MultipartHead::State::requestHeaders && head.state() != MultipartHead::State::partHeaders)
            break;
    }
    if (head.state() == MultipartHead::State::fileData) {
        check(!head.fileName().empty());
        check(head.contentLength() > 0 && head.contentLength() <= MultipartHead::maximumContentLength);
        head.fileDataLength();
        if (std::optional<std::string> stored = storedFileName(head.fileName())) {
            check(stored->find('/') == std::string::npos && stored->rfind("..", 0) != 0);
            check(stored->size() <= MultipartHead::maximumFileNameLength);
        }
        std::string delimiter = head.dataDelimiter();
        check(delimiter.size() > 3);
        std::size_t block = 1 + data[0] % 97;
        scanFileData(bytes.substr(std::min(headBytes, bytes.size())), delimiter, block, 1 + data[0] % 5);
        scanFileData(bytes.substr(std::min(headBytes, bytes.size())), delimiter, 2048, 2048);
    }
    return 0;
}
