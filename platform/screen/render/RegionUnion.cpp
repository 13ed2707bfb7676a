// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/render/RegionUnion.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// Edges as QRect's right and bottom plus one: half-open, so that touching
// rectangles join.
struct Span {
    int left, right;
};

// The spans of `covering` over one band, sorted and joined where they
// overlap or touch.
void joinSpans(std::vector<Span>& spans)
{
    std::sort(spans.begin(), spans.end(), [](Span a, Span b) { return a.left < b.left; });
    size_t joined = 0;
    for (size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].left <= spans[joined].right)
            spans[joined].right = std::max(spans[joined].right, spans[i].right);
        else
            spans[++joined] = spans[i];
    }
    spans.resize(spans.empty() ? 0 : joined + 1);
}

}

QRegion unionOf(const std::vector<QRect>& rects)
{
    std::vector<QRect> parts;
    parts.reserve(rects.size());
    std::vector<int> edges;
    edges.reserve(rects.size() * 2);
    for (const QRect& rect : rects) {
        if (rect.isEmpty())
            continue;
        parts.push_back(rect);
        edges.push_back(rect.top());
        edges.push_back(rect.bottom() + 1);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::sort(parts.begin(), parts.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });

    // QRegion::setRects takes rectangles in bands of one height, sorted by
    // top and then left, none touching another of its band.
    std::vector<QRect> banded;
    std::vector<Span> spans;
    std::vector<Span> previous;
    // The rectangles that reach the band being swept, taken in by their top.
    std::vector<QRect> active;
    size_t next = 0;
    for (size_t band = 0; band + 1 < edges.size(); ++band) {
        int top = edges[band];
        int bottom = edges[band + 1];
        std::erase_if(active, [top](const QRect& rect) { return rect.bottom() < top; });
        while (next < parts.size() && parts[next].top() <= top)
            active.push_back(parts[next++]);
        // Band edges include every rectangle's, so each active one spans
        // the whole band.
        spans.clear();
        for (const QRect& rect : active)
            spans.push_back({ rect.left(), rect.right() + 1 });
        joinSpans(spans);
        // A band like the one above it, and right beneath it, makes that
        // one taller.
        bool continues = !banded.empty() && banded.back().bottom() + 1 == top && spans.size() == previous.size()
            && std::equal(spans.begin(), spans.end(), previous.begin(),
                          [](Span a, Span b) { return a.left == b.left && a.right == b.right; });
        if (continues) {
            for (size_t i = banded.size() - spans.size(); i < banded.size(); ++i)
                banded[i].setBottom(bottom - 1);
            continue;
        }
        for (Span span : spans)
            banded.emplace_back(QPoint(span.left, top), QPoint(span.right - 1, bottom - 1));
        previous = spans;
    }
    QRegion region;
    region.setRects(banded.data(), static_cast<int>(banded.size()));
    return region;
}

}
