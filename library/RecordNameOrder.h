// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/services/TextCollator.h"

#include <string_view>
#include <utility>

// The order in which a person reads a list of record names: by the name
// before its extension, as the reader's locale orders words (accents beside
// their letters, case aside, numbers by value), so "apple.wav" comes before
// "Apple 2.wav" and "Track 9.wav" before "track 10.wav". Names read alike
// still get a fixed order. A comparison for std::sort.
class RecordNameOrder {
public:
    // In the user's locale.
    RecordNameOrder() = default;
    explicit RecordNameOrder(platform::TextCollator collator) : m_collator(std::move(collator)) { }

    bool operator()(std::string_view left, std::string_view right) const;

private:
    platform::TextCollator m_collator;
};
