// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/RecordNameOrder.h"

namespace {

// The name without its extension: the extension only tells names apart
// that read alike before it, so a longer name never sorts before its own
// start for the sake of ".".
std::string_view withoutExtension(std::string_view name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

}

bool RecordNameOrder::operator()(std::string_view left, std::string_view right) const
{
    int order = m_collator.compare(withoutExtension(left), withoutExtension(right));
    if (order == 0)
        order = m_collator.compare(left, right);
    if (order != 0)
        return order < 0;
    return left < right;
}
