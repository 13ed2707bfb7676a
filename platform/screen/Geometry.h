// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Points, sizes, rectangles and affine transforms in the screen's portrait
// coordinates: points, x to the right, y downwards.

namespace platform {

struct Point {
    float x { 0 };
    float y { 0 };
    bool operator==(const Point&) const = default;
};

struct Size {
    float width { 0 };
    float height { 0 };
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height)
        : origin { x, y }, size { width, height } { }

    float x() const { return origin.x; }
    float y() const { return origin.y; }
    float width() const { return size.width; }
    float height() const { return size.height; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    Point center() const { return { origin.x + size.width * 0.5f, origin.y + size.height * 0.5f }; }
    // Half-open, as hit testing wants: a point on the right or bottom edge is outside.
    bool contains(Point p) const { return p.x >= origin.x && p.y >= origin.y && p.x < maxX() && p.y < maxY(); }
    bool operator==(const Rect&) const = default;
};

// The six-entry affine transform: a point (x, y) maps to
// (a x + c y + tx, b x + d y + ty). A view applies its transform about its
// centre; a positive rotation turns clockwise on the screen (y points down).
struct AffineTransform {
    float a { 1 };
    float b { 0 };
    float c { 0 };
    float d { 1 };
    float tx { 0 };
    float ty { 0 };

    static AffineTransform identity() { return {}; }
    static AffineTransform rotation(float radians);
    static AffineTransform translation(float tx, float ty);

    bool isIdentity() const { return *this == AffineTransform {}; }
    Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    // The inverse; the identity for a transform that cannot be inverted.
    AffineTransform inverted() const;
    // This transform followed by `then`.
    AffineTransform concatenated(const AffineTransform& then) const;
    bool operator==(const AffineTransform&) const = default;
};

}
