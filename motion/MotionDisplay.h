// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Geometry.h"

namespace motion {

// The rotation that turns an image by `degrees` about its centre.
platform::AffineTransform rotationForDegrees(float degrees);

// The tone arm's transform for a play position (0 at the record's start, 1 at
// its end): a swing from 16 to 36 degrees, shifted so that the arm turns about
// its pivot rather than about the image's centre.
platform::AffineTransform pickupTransform(float filePosition);

}
