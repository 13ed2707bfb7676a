// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/UploadPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The status line and the blank line after it are part of the text, so page() is expected to
// return the response head together with the HTML.
const std::string expectedHeader =
    "HTTP/1.0 200 OK\n\n<html>\n<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/><title>Solmira Browser</title>\n"
    "</head>\n<body bgcolor=#000000 text=#f0f0f0 link=#ffffff>\n<center>\n<table width=\"300\">\n"
    "<tr><td width=\"59\"><img src=\"/SolmiraIcon.jpg\" border=\"0\"></td><td halign=\"center\"><center><h1>Solmira</h1></center></td></tr>\n"
    "</table>\n<br>\n"
    "<form action=\"/upload\" method=\"POST\" accept-charset=\"UTF-8\" enctype=\"multipart/form-data\">\n"
    "<input type=\"file\" name=\"uploadfile\">\n<input type=\"submit\" value=\"Upload\">\n</form>\n"
    "<table width=\"400\">\n";
const std::string expectedFooter = "</table>\n</center></body>\n</html>\n";

// Nothing is escaped here: `link` must come percent-encoded with its extension, and `shown`
// HTML-escaped without it.
std::string expectedRow(const std::string& link, const std::string& shown)
{
    return "<tr><td width=\"40\"><a href=\"/delete/" + link
        + "\"><img src=\"/delete.jpg\" border=\"0\" alt=\"delete this file\"></td><td>" + shown + "</td></tr>\n";
}

TEST(UploadPage, IsWrittenByteForByte)
{
    std::vector<std::string> names {
        "My Song.wav",
        "Caf\xc3\xa9 Ol\xc3\xa9.ogg",
        "<script>alert('x')</script>.wav",
        "no extension",
        "Tom & Jerry \"Live\".aiff",
        "take.two.WAV",
    };
    // Rows keep the order of the names. The link encodes each UTF-8 byte, so \xc3\xa9 becomes
    // %C3%A9, while the shown title keeps the bytes and escapes only HTML characters. "no
    // extension" has no dot and gets no row, and "take.two.WAV" loses only what follows its last
    // dot.
    std::string expected = expectedHeader
        + expectedRow("My%20Song.wav", "My Song")
        + expectedRow("Caf%C3%A9%20Ol%C3%A9.ogg", "Caf\xc3\xa9 Ol\xc3\xa9")
        + expectedRow("%3Cscript%3Ealert%28%27x%27%29%3C%2Fscript%3E.wav", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;")
        + expectedRow("Tom%20%26%20Jerry%20%22Live%22.aiff", "Tom &amp; Jerry &quot;Live&quot;")
        + expectedRow("take.two.WAV", "take.two")
        + expectedFooter;
    EXPECT_EQ(upload_page::page(names), expected);
}

TEST(UploadPage, OnlyTheMusicDirectorysRecordsGetADeleteLink)
{
    // A record from the second list keeps its row and its title without extension, but the cell
    // for the delete link stays empty.
    std::string expected = expectedHeader + expectedRow("mine.wav", "mine")
        + "<tr><td width=\"40\"></td><td>Solmira Demo - Breakbeat</td></tr>\n" + expectedFooter;
    EXPECT_EQ(upload_page::page(std::vector<std::string> { "mine.wav" }, { "Solmira Demo - Breakbeat.wav" }), expected);
    // A missing directory also suppresses the second list, which an empty first list is not shown
    // to do.
    EXPECT_EQ(upload_page::page(std::nullopt, { "Solmira Demo - Breakbeat.wav" }), expectedHeader + expectedFooter)
        << "without a music directory the page has no rows";
}

TEST(UploadPage, WithNoRecordsHasTheFormAndAnEmptyTable)
{
    EXPECT_EQ(upload_page::page(std::vector<std::string> {}), expectedHeader + expectedFooter);
    EXPECT_EQ(upload_page::page(std::nullopt), expectedHeader + expectedFooter);
}

TEST(UploadPage, ANameWhoseFirst299BytesHoldNoDotGetsNoRow)
{
    // Here the dot is byte 300, just past the limit. With 298 letters it is byte 299 and the row
    // appears, its link carrying all 302 bytes of the name, so the limit applies to the search for
    // the dot and does not shorten the name.
    EXPECT_FALSE(upload_page::row(std::string(299, 'a') + ".wav"));
    EXPECT_EQ(upload_page::row(std::string(298, 'a') + ".wav"),
              expectedRow(std::string(298, 'a') + ".wav", std::string(298, 'a')));
}

TEST(UploadPage, EscapedNamesComeBackWhole)
{
    const std::string names[] = { "My Song.wav", "100% pure.wav", "a+b=c?.ogg", "Caf\xc3\xa9.aif", "#1 [remix].wav" };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string escaped = upload_page::urlEscape(name);
        // The first character from the set must also be the first percent sign. For "My Song.wav"
        // both searches give 2, the place of %20; a space left as it was would make them differ.
        EXPECT_EQ(escaped.find_first_of(" %#?+[]&=\"<>"), escaped.find('%')) << "only escapes begin with %";
        EXPECT_EQ(upload_page::percentDecode(escaped), name);
    }
    // Decoding brings slashes and parent steps back as they were, so the result is not necessarily
    // a bare file name.
    EXPECT_EQ(upload_page::percentDecode("..%2F..%2Fx.wav"), "../../x.wav");
    EXPECT_EQ(upload_page::percentDecode("100%"), "100%");
    // A percent sign without two hex digits after it stays as text: "zz" is not hex, and "%4" ends
    // one digit short.
    EXPECT_EQ(upload_page::percentDecode("%zz%4"), "%zz%4");
}

TEST(UploadPage, TheRefusalAndThePictureHeaderAreAsSent)
{
    EXPECT_EQ(upload_page::htmlDenied, "HTTP/1.0 403 Access denied\r\n\r\nDenied\n");
    // Line ends are mixed in the expected bytes, with a bare LF after the content type and CRLF
    // elsewhere, so tidying them in the code would fail here.
    EXPECT_EQ(upload_page::imageHeader("image/jpeg", 1234),
              "HTTP/1.0 200 OK\r\nContent-type: image/jpeg\nContent-Length: 1234\r\n\r\n");
}

}
