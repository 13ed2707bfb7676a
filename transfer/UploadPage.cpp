// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/UploadPage.h"


namespace upload_page {

// Holds the status line and the blank line that ends the headers as well as the markup, so page()
// can start with it and add nothing in front. It leaves a table open: rows must follow directly,
// and htmlFooter closes it.
const std::string_view htmlHeader =
    "HTTP/1.0 200 OK\n"
    "\n"
    "<html>\n"
    "<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/><title>Solmira Browser</title>\n"
    "</head>\n"
    "<body bgcolor=#000000 text=#f0f0f0 link=#ffffff>\n"
    "<center>\n"
    "<table width=\"300\">\n"
    "<tr><td width=\"59\"><img src=\"/SolmiraIcon.jpg\" border=\"0\"></td><td halign=\"center\"><center><h1>Solmira</h1></center></td></tr>\n"
    "</table>\n"
    "<br>\n"
    "<form action=\"/upload\" method=\"POST\" accept-charset=\"UTF-8\" enctype=\"multipart/form-data\">\n"
    "<input type=\"file\" name=\"uploadfile\">\n"
    "<input type=\"submit\" value=\"Upload\">\n"
    "</form>\n"
    "<table width=\"400\">\n";

const std::string_view htmlFooter =
    "</table>\n"
    "</center></body>\n"
    "</html>\n";

const std::string_view htmlDenied = "HTTP/1.0 403 Access denied\r\n\r\nDenied\n";

namespace {

// The display-name buffer holds 299 bytes and its zero; the row buffer
// 2998 characters and its zero.
constexpr std::size_t displayNameBytes = 299;
// The limit applies to the finished row, after escaping. A 255-byte name of 254 quotes and a final
// dot makes about 2400 characters (3 per quote in the link, 6 in the text), so it still fits.
constexpr std::size_t rowCharacters = 2998;

constexpr char hexDigits[] = "0123456789ABCDEF";

// Plain ASCII ranges, so the result does not depend on the locale. "/" is not among them, which
// keeps a record name within one path segment.
bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

std::string urlEscape(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size() * 3);
    // The bytes must be unsigned: as a negative char, a UTF-8 byte such as 0xC3 would give a
    // negative index into hexDigits. Here it becomes "%C3".
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            escaped.push_back(static_cast<char>(c));
        } else {
            escaped.push_back('%');
            escaped.push_back(hexDigits[c >> 4]);
            escaped.push_back(hexDigits[c & 15]);
        }
    }
    return escaped;
}

std::string percentDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The length test comes first, so a cut-off escape such as "%4" at the end is copied and
        // nothing past the end is read.
        if (text[at] == '%' && at + 2 < text.size() && hexValue(text[at + 1]) >= 0 && hexValue(text[at + 2]) >= 0) {
            decoded.push_back(static_cast<char>(hexValue(text[at + 1]) * 16 + hexValue(text[at + 2])));
            // Together with the loop's own step this passes the whole escape. Decoded bytes are
            // not looked at again: "%2541" becomes "%41", not "A".
            at += 2;
        } else {
            decoded.push_back(text[at]);
        }
    }
    return decoded;
}

std::string htmlEscape(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the input, so the "&" of an entity just added is not escaped again.
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped.push_back(c); break;
        }
    }
    return escaped;
}

std::optional<std::string> row(std::string_view recordName, DeleteLink link)
{
    // Cut before escaping, so that this limit cannot split an entity. The link below uses the full
    // name, since it has to identify the record.
    std::string_view shown = recordName.substr(0, displayNameBytes);
    // The last dot counts: "a.b.mp3" is shown as "a.b".
    std::size_t dot = shown.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    // A name comes from anyone on the network who uploads: shown as text,
    // never as markup.
    std::string linkCell = link == DeleteLink::shown
        ? "<a href=\"/delete/" + urlEscape(recordName)
            + "\"><img src=\"/delete.jpg\" border=\"0\" alt=\"delete this file\">"
        : std::string();
    std::string text = "<tr><td width=\"40\">" + linkCell + "</td><td>" + htmlEscape(shown.substr(0, dot)) + "</td></tr>\n";
    if (text.size() > rowCharacters)
        text.resize(rowCharacters);
    return text;
}

std::string page(const std::optional<std::vector<std::string>>& musicRecords,
                 const std::vector<std::string>& shippedRecords)
{
    std::string text(htmlHeader);
    auto addRows = [&text](const std::vector<std::string>& names, DeleteLink link) {
        for (const std::string& name : names) {
            if (std::optional<std::string> line = row(name, link))
                text += *line;
        }
    };
    // Without a music list the shipped records are left out too; an empty list still shows them.
    if (musicRecords) {
        addRows(*musicRecords, DeleteLink::shown);
        addRows(shippedRecords, DeleteLink::none);
    }
    text += htmlFooter;
    return text;
}

std::string imageHeader(std::string_view mimeType, uint64_t size)
{
    return "HTTP/1.0 200 OK\r\nContent-type: " + std::string(mimeType) + "\nContent-Length: " + std::to_string(size)
        + "\r\n\r\n";
}

}
