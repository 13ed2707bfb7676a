// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

// The order in which a person reads a list of record names: letters without
// regard to case, and runs of digits by their value, so "Track 9" comes
// before "track 10". Names that differ only in case or in leading zeros
// still get a fixed order.
bool isReadBefore(std::string_view left, std::string_view right);
