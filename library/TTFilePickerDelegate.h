// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// The owner of a record list: told which record the user chose.
class TTFilePickerDelegate {
public:
    virtual ~TTFilePickerDelegate() = default;
    // The chosen record's full path, or nothing when the list was cancelled.
    // Either way the list is done and the owner releases it.
    virtual void choseMP3File(const std::optional<std::string>& path) = 0;
};
