// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace motion {

// A speed or angle times one of the motion model's constants, formed in
// double precision and rounded to float once. The deck's speeds and angles
// were tuned with products formed this way; formed in single precision they
// would drift by an ulp or two a tick (0.20999999 rev/s after the first
// spin-up tick instead of 0.21000001). Every such product goes through here.
inline float roundedProduct(float value, double factor)
{
    return static_cast<float>(value * factor);
}

}
