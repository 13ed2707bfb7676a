// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Compares UTF-8 texts as a reader of a locale orders them: by that
// locale's alphabet, accented letters beside their base letters, without
// regard to case, and runs of digits by their value ("Track 9" before
// "track 10"). Copies share one collator, which is only read once made, so
// any thread may compare with it.
class TextCollator {
public:
    // The user's collation locale (LC_ALL, LC_COLLATE, LANG). Where the
    // system names none (C or POSIX), the common Unicode order, so that
    // accented names still stand among the others rather than after "z".
    TextCollator();
    // A locale by name, such as "de_DE" or "sv_SE"; "C" as above.
    explicit TextCollator(const std::string& localeName);
    ~TextCollator();
    TextCollator(const TextCollator&);
    TextCollator& operator=(const TextCollator&);

    // Negative, zero or positive as `left` reads before, alike or after
    // `right`; zero for texts read alike, such as "Apple" and "apple" or
    // "12" and "012".
    int compare(std::string_view left, std::string_view right) const;

private:
    struct Native;
    std::shared_ptr<const Native> m_native;
};

}
