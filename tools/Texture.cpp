// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Texture.h"

#include <algorithm>
#include <cmath>

namespace tools {

// Makes grain fields and blurs images one pixel at a time. The noise methods share the object's
// one generator, so the order and number of calls decide the values: brushed() draws its coarse,
// fine and drift runs first, then one speck per pixel. Blurring and shading are static and use no
// random state.
std::vector<float> Texture::smoothNoise(int count, int smoothing)
{
    std::vector<float> raw(count);
    for (auto& value : raw)
        value = static_cast<float>(next());
    std::vector<float> smooth(count, 0.0f);
    const int window = std::max(1, smoothing);
    for (int i = 0; i < count; ++i) {
        float sum = 0;
        for (int k = -window; k <= window; ++k)
            sum += raw[std::clamp(i + k, 0, count - 1)];
        // Dividing by the root of the sample count keeps the noise about as strong after
        // smoothing: with a window of 3, seven values are summed and divided by about 2.65.
        smooth[i] = sum / std::sqrt(2.0f * window + 1.0f);
    }
    return smooth;
}

std::vector<float> Texture::brushed(int width, int height)
{
    const auto coarse = smoothNoise(width, 3);
    const auto fine = smoothNoise(width, 0);
    std::vector<float> field(static_cast<size_t>(width) * height);
    // Along a streak the grain drifts slowly, so the streaks fade in and out.
    const auto drift = smoothNoise(height / 8 + 2, 2);
    for (int y = 0; y < height; ++y) {
        // One drift value serves eight rows. For a height of 430 there are 55 values and the last
        // row reads number 53.
        const float along = drift[y / 8] * 0.25f;
        for (int x = 0; x < width; ++x) {
            const float speck = static_cast<float>(next()) * 0.15f;
            field[static_cast<size_t>(y) * width + x] = coarse[x] * 0.45f + fine[x] * 0.4f * (1.0f + along) + speck;
        }
    }
    return field;
}

namespace {

// One box-blur pass over the four channels, along rows or along columns.
void boxPass(const QImage& source, QImage& target, int radius, bool alongRows)
{
    const int width = source.width();
    const int height = source.height();
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    auto pixel = [&](const QImage& image, int line, int i) -> QRgb {
        return alongRows ? image.pixel(i, line) : image.pixel(line, i);
    };
    for (int line = 0; line < lines; ++line) {
        int sums[4] = { 0, 0, 0, 0 };
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return;
            const QRgb value = pixel(source, line, i);
            sums[0] += sign * qAlpha(value);
            sums[1] += sign * qRed(value);
            sums[2] += sign * qGreen(value);
            sums[3] += sign * qBlue(value);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        // Positions outside the image add nothing but still count in the divisor, so edges fade:
        // at radius 2 an opaque first pixel gets alpha 765 / 5 = 153.
        const int window = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            const QRgb value = qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
            if (alongRows)
                target.setPixel(i, line, value);
            else
                target.setPixel(line, i, value);
            // Sliding the sums costs two pixel reads per step, whatever the radius.
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

}

QImage Texture::blurred(const QImage& image, int radius)
{
    // Shadows are one colour, so averaging unpremultiplied pixels is exact enough.
    QImage current = image.convertToFormat(QImage::Format_ARGB32);
    QImage scratch(current.size(), current.format());
    // Rows go into scratch and columns come back, because boxPass rereads source pixels as they
    // leave the window and so cannot work in place.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(current, scratch, radius, true);
        boxPass(scratch, current, radius, false);
    }
    return current.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QRgb Texture::shade(QRgb base, double offset)
{
    // Clamping stops a channel from wrapping: 250 plus 10 gives 255.
    auto channel = [&](int value) { return std::clamp(static_cast<int>(std::lround(value + offset)), 0, 255); };
    return qRgba(channel(qRed(base)), channel(qGreen(base)), channel(qBlue(base)), qAlpha(base));
}

}
