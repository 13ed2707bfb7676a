// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/Geometry.h"

#include <cmath>

namespace platform {

// Builds, inverts and chains affine transforms as six plain numbers, each result a new value that
// leaves its operands unchanged.
AffineTransform AffineTransform::rotation(float radians)
{
    float cosine = std::cos(radians);
    float sine = std::sin(radians);
    return { cosine, sine, -sine, cosine, 0, 0 };
}

AffineTransform AffineTransform::translation(float tx, float ty)
{
    return { 1, 0, 0, 1, tx, ty };
}

AffineTransform AffineTransform::inverted() const
{
    float determinant = a * d - b * c;
    if (determinant == 0)
        return {};
    // Undoes the translation through the inverted matrix: doubling with tx 10 inverts to a 0.5 and
    // tx -5.
    return { d / determinant, -b / determinant, -c / determinant, a / determinant,
             (c * ty - d * tx) / determinant, (b * tx - a * ty) / determinant };
}

AffineTransform AffineTransform::concatenated(const AffineTransform& then) const
{
    // Order matters: moving by 10, then doubling, gives tx 20; the reverse gives 10.
    return { a * then.a + b * then.c, a * then.b + b * then.d,
             c * then.a + d * then.c, c * then.b + d * then.d,
             tx * then.a + ty * then.c + then.tx, tx * then.b + ty * then.d + then.ty };
}

}
