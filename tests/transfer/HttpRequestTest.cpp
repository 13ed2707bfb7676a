// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/HttpRequest.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Routes the request as the server does, its lines read from `bytes` as
// from a connection that then ends.
HttpRoute dispatch(const std::string& bytes)
{
    std::vector<HttpLine> lines = splitHttpLines(bytes, 5000);
    std::size_t next = 0;
    return dispatchRequest([&] { return next < lines.size() ? lines[next++] : HttpLine {}; });
}

struct DispatchCase {
    int line;
    std::string request;
    HttpRoute route;
};

TEST(HttpDispatch, RoutesEachRequestLineByItsPrefix)
{
    const HttpRoute page { HttpAction::uploadPage, {}, {} };
    const HttpRoute denied { HttpAction::denied, {}, {} };
    const HttpRoute closed { HttpAction::close, {}, {} };
    const HttpRoute upload { HttpAction::upload, {}, {} };
    const HttpRoute deleteImage { HttpAction::image, "html_delete.jpg", "image/jpeg" };
    const DispatchCase cases[] = {
        { __LINE__, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", page },
        { __LINE__, "GET / HTTP/1.0\r\n\r\n", page },
        // No space after the slash: the path is empty and matches no route.
        { __LINE__, "GET /\r\n\r\n", denied },
        { __LINE__, "GET /upload HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "GET /favicon.ico HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "GET /?x HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "GET /delete.jpgABC HTTP/1.1\r\n\r\n", deleteImage },
        { __LINE__, "GET /delete.jpg HTTP/1.1\r\n\r\n", deleteImage },
        { __LINE__, "GET /SolmiraIcon.jpg HTTP/1.1\r\n\r\n", { HttpAction::image, "SolmiraIcon.jpg", "image/jpeg" } },
        { __LINE__, "GET /delete/x.wav HTTP/1.1\r\n\r\n", { HttpAction::deleteFile, "x.wav", {} } },
        { __LINE__, "GET /delete/My%20Song.wav HTTP/1.1\r\n\r\n", { HttpAction::deleteFile, "My%20Song.wav", {} } },
        // Cut at the last space: a path with spaces keeps them.
        { __LINE__, "GET /delete/a b.wav HTTP/1.1\r\n", { HttpAction::deleteFile, "a b.wav", {} } },
        { __LINE__, "GET /delete/x.wav\r\n", { HttpAction::deleteFile, "x.wav", {} } },
        // Near misses of the routes.
        { __LINE__, "GET /deleteX HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "GET /delete HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "GET /delete/ HTTP/1.1\r\n\r\n", { HttpAction::deleteFile, "", {} } },
        { __LINE__, "GET /solmiraicon.jpg HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "GET //delete/x.wav HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "POST /x HTTP/1.1\r\n", upload },
        { __LINE__, "POS /upload HTTP/1.1\r\n", closed },
        { __LINE__, "OPTIONS / HTTP/1.1\r\n\r\n", closed },
        // A name with an escaped control character would be asked about as
        // one file and touch another.
        { __LINE__, "GET /delete/My%20Song.wav%00.txt HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "GET /delete/a%0Ab.wav HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "GET /delete/a%0db.wav HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "GET /delete/a%7Fb.wav HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "GET /delete/100%25.wav HTTP/1.1\r\n\r\n", { HttpAction::deleteFile, "100%25.wav", {} } },
        { __LINE__, "get / HTTP/1.1\r\n\r\n", closed },
        { __LINE__, "HEAD / HTTP/1.1\r\n\r\n", closed },
        { __LINE__, "\r\nGET / HTTP/1.1\r\n\r\n", closed },
        { __LINE__, "", closed },
        { __LINE__, "POST / HTTP/1.1\r\n", upload },
        { __LINE__, "POST /upload HTTP/1.1\r\n", upload },
        { __LINE__, "POSTAL", upload },
        // PUT skips its header lines; what the last one read says is routed.
        { __LINE__, "PUT / HTTP/1.1\r\nHost: x\r\n\r\nGET / HTTP/1.1\r\n\r\n", closed },
        { __LINE__, "PUT / HTTP/1.1\r\nHost: x", closed },
        { __LINE__, "PUT / HTTP/1.1\r\nGET / HTTP/1.1", page },
        { __LINE__, "PUT / HTTP/1.1\r\nPOST", upload },
        { __LINE__, "PUT / HTTP/1.1", closed },
        // A request line without a line end is still routed.
        { __LINE__, "GET / HTTP/1.1", page },
        { __LINE__, "GET /delete/x.wav HTTP/1.1", { HttpAction::deleteFile, "x.wav", {} } },
        // Over 4999 characters: routed on the first 4999.
        { __LINE__, "GET /delete/" + std::string(5200, 'a') + " HTTP/1.1\r\n",
          { HttpAction::deleteFile, std::string(4999 - 12, 'a'), {} } },
    };
    for (const DispatchCase& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(dispatch(test.request), test.route);
    }
}

TEST(HttpDispatch, ALongRequestLineIsRoutedOnItsFirst4999Characters)
{
    // The first piece holds "GET /" and 4994 more characters, the last space
    // among them cutting the path.
    std::string path = "delete/" + std::string(4000, 'x') + " " + std::string(2000, 'y');
    HttpRoute route = dispatch("GET /" + path + " HTTP/1.1\r\n");
    EXPECT_EQ(route.action, HttpAction::deleteFile);
    EXPECT_EQ(route.argument, std::string(4000, 'x'));
}

}
