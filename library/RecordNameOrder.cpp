// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/RecordNameOrder.h"

#include <cctype>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char folded(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The run of digits starting at `start`, without its leading zeros.
std::string_view digitRun(std::string_view text, size_t start, size_t& end)
{
    end = start;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    size_t first = start;
    while (first + 1 < end && text[first] == '0')
        ++first;
    return text.substr(first, end - first);
}

// Negative, zero or positive as `left` reads before, with or after `right`.
int readingOrder(std::string_view left, std::string_view right)
{
    size_t i = 0;
    size_t j = 0;
    while (i < left.size() && j < right.size()) {
        if (isDigit(left[i]) && isDigit(right[j])) {
            size_t leftEnd;
            size_t rightEnd;
            std::string_view a = digitRun(left, i, leftEnd);
            std::string_view b = digitRun(right, j, rightEnd);
            // Without leading zeros the longer run is the larger number.
            if (a.size() != b.size())
                return a.size() < b.size() ? -1 : 1;
            if (int order = a.compare(b))
                return order;
            i = leftEnd;
            j = rightEnd;
            continue;
        }
        char a = folded(left[i]);
        char b = folded(right[j]);
        if (a != b)
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b) ? -1 : 1;
        ++i;
        ++j;
    }
    return (left.size() - i > 0 ? 1 : 0) - (right.size() - j > 0 ? 1 : 0);
}

}

bool isReadBefore(std::string_view left, std::string_view right)
{
    if (int order = readingOrder(left, right))
        return order < 0;
    return left < right;
}
