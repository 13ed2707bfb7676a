// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/UnreadableRecordMessage.h"

// Builds a two-line text: the refusal with any reason, then the playable formats.
std::string unreadableRecordMessage(const char* reason)
{
    std::string message = "Solmira can't read this file";
    // A null or empty reason adds no colon.
    if (reason && *reason)
        message += std::string(": ") + reason;
    return message + ".\nSolmira plays " + playableRecordFormats + ".";
}
