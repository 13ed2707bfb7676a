// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The texts the server answers with, byte for byte: the upload page with one
// row per record, the refusal, and the header of a picture.
namespace upload_page {

extern const std::string_view htmlHeader;
extern const std::string_view htmlFooter;
extern const std::string_view htmlDenied;

// A record name made safe inside a URL path: every byte but the unreserved
// letters, digits and "-._~" as "%" and two hex digits.
std::string urlEscape(std::string_view text);
// Undoes urlEscape (and any other "%" escapes); a "%" not followed by two
// hex digits stays as it is.
std::string percentDecode(std::string_view text);
// Text made safe between HTML tags and in attribute values: & < > " '.
std::string htmlEscape(std::string_view text);

// Whether a record's row carries a delete link: only records of the music
// directory can be deleted, the shipped ones never.
enum class DeleteLink { shown, none };

// One record's row: a delete link (or an empty cell) and the name without
// its extension; nothing for a name whose first 299 bytes hold no ".".
std::optional<std::string> row(std::string_view recordName, DeleteLink link = DeleteLink::shown);

// The whole page for the records of the music directory (none: no rows at
// all) and then the shipped ones.
std::string page(const std::optional<std::vector<std::string>>& musicRecords,
                 const std::vector<std::string>& shippedRecords = {});

// The status line and headers in front of a picture's bytes.
std::string imageHeader(std::string_view mimeType, uint64_t size);

}
