// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/Random.h"

#include <QColor>
#include <QImage>

#include <cstdint>
#include <vector>

namespace tools {

// Surface textures and soft shadows, computed pixel by pixel. Every random
// value comes from a fixed seed so that each build writes the same pictures.
class Texture {
public:
    explicit Texture(std::uint32_t seed) : m_random(seed) { }

    // A uniform value in [-1, 1).
    double next() { return m_random.next(); }

    // Brushed-metal brightness offsets, one per pixel of a `width` x `height`
    // field, with the streaks running along y: each column has its own
    // slowly varying grain, plus a little fine noise. Values are about -1..1.
    std::vector<float> brushed(int width, int height);

    // Noise values smoothed along one dimension, for grain and grooves.
    std::vector<float> smoothNoise(int count, int smoothing);

    // A copy of `image` blurred with a box blur of `radius` pixels applied
    // three times (close to a Gaussian), for drop shadows.
    static QImage blurred(const QImage& image, int radius);

    // `base` made lighter (offset > 0) or darker (offset < 0) by `offset`
    // on a 0..255 scale, keeping the alpha.
    static QRgb shade(QRgb base, double offset);

private:
    Random m_random;
};

}
