// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/ToneMeasures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

namespace tone_measures {

namespace {

// Puts figures on the tone in a signal, along two paths. The least-squares measure works on the
// samples themselves and solves a small linear system for the sine and the offset. The spectral
// measures window and transform the signal, pick the band of the tone where one is needed, and sum
// bins into a ratio or a level. Step and bend compare neighbouring samples directly. No state is
// kept between calls.
constexpr double kPi = std::numbers::pi;

// Solves the 3 x 3 system m x = v by Cramer's rule; the fit's matrix is
// well conditioned for any record of more than a few cycles.
std::array<double, 3> solve(const std::array<std::array<double, 3>, 3>& m, const std::array<double, 3>& v)
{
    auto determinant = [](const std::array<std::array<double, 3>, 3>& a) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
            + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double whole = determinant(m);
    std::array<double, 3> x {};
    // Each unknown is the determinant with its column replaced by v, divided by the whole one, so
    // the matrix must not be singular.
    for (int column = 0; column < 3; ++column) {
        auto replaced = m;
        for (int row = 0; row < 3; ++row)
            replaced[row][column] = v[row];
        x[column] = determinant(replaced) / whole;
    }
    return x;
}

// Forward transform in place, without scaling. The length must be a power of two, since the
// reordering and the doubling passes both rely on halving it evenly.
void fourierTransform(std::vector<std::complex<double>>& values)
{
    const size_t n = values.size();
    // j counts along with i but with its bits reversed: for n = 8, i = 1, 2, 3, 4 give j = 4, 2,
    // 6, 1. Without the test i < j the second visit to a pair would undo its swap.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(values[i], values[j]);
    }
    // Joins neighbouring transforms of half the length, so the shorter ones must be finished
    // first.
    for (size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> turn = std::polar(1.0, -2 * kPi / double(length));
        for (size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < length / 2; ++k) {
                // Both inputs are read before either is written, as the results go back to the
                // same two places.
                const std::complex<double> even = values[start + k];
                const std::complex<double> odd = values[start + k + length / 2] * w;
                values[start + k] = even + odd;
                values[start + k + length / 2] = even - odd;
                w *= turn;
            }
        }
    }
}

// The power spectrum of the signal's first power-of-two length under a
// Blackman-Harris window, which keeps the leakage of a loud tone some 90 dB
// down, below the levels measured; and the window's power gain.
std::vector<double> powerSpectrum(const std::vector<double>& signal, double& windowPower)
{
    // 44100 samples give n = 32768; the 11332 after them play no part.
    size_t n = 1;
    while (2 * n <= signal.size())
        n *= 2;
    std::vector<std::complex<double>> values(n);
    windowPower = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = 2 * kPi * double(i) / double(n);
        const double window = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        values[i] = signal[i] * window;
        windowPower += window * window;
    }
    fourierTransform(values);
    // A real signal's upper half mirrors the lower, so bins 0 to n / 2 are enough. Callers get n
    // back as 2 * (size - 1).
    std::vector<double> power(n / 2 + 1);
    for (size_t bin = 0; bin <= n / 2; ++bin)
        power[bin] = std::norm(values[bin]);
    return power;
}

// The bins of the tone: around its peak near `frequency`, as wide as the
// window's main lobe or the spread, whichever is wider.
std::pair<size_t, size_t> toneBins(const std::vector<double>& power, double signedFrequency, double rate, double spread)
{
    // A record played backwards gives its tone at the same pitch.
    const double frequency = std::fabs(signedFrequency);
    const double binWidth = rate / (2.0 * double(power.size() - 1));
    // At 44100 Hz and n = 32768 a bin is about 1.35 Hz wide: with a spread of 0.003, 1000 Hz needs
    // 2.2 bins and gets 6, while 10000 Hz gets 22.3.
    const double reach = std::max(6.0, frequency * spread / binWidth);
    const auto centre = size_t(std::lround(frequency / binWidth));
    // The peak is sought up to twice the reach to either side, and never in bin 0, where a
    // constant offset lies. For 1000 Hz as above that is bins 731 to 755 around 743.
    const size_t from = centre > size_t(2 * reach) ? centre - size_t(2 * reach) : 1;
    const size_t to = std::min(power.size() - 1, centre + size_t(2 * reach));
    const auto peak = size_t(std::max_element(power.begin() + std::ptrdiff_t(from), power.begin() + std::ptrdiff_t(to + 1)) - power.begin());
    return { peak > size_t(reach) ? peak - size_t(reach) : 0, std::min(power.size() - 1, peak + size_t(reach)) };
}

}

std::vector<double> channel(const std::vector<int16_t>& interleaved, int channel, size_t from)
{
    std::vector<double> values;
    // Frame 10 of channel 1 sits at index 21. Dividing by 32768 maps the samples to -1 up to just
    // under 1.
    for (size_t i = 2 * from + size_t(channel); i < interleaved.size(); i += 2)
        values.push_back(interleaved[i] / 32768.0);
    return values;
}

std::vector<int16_t> stereoSine(double frequency, double amplitude, int64_t frames, double rate)
{
    std::vector<int16_t> samples;
    samples.reserve(size_t(2 * frames));
    for (int64_t frame = 0; frame < frames; ++frame) {
        // An amplitude of 1 peaks at 32768, one more than int16_t holds, so the clamp has to come
        // before the cast.
        const double value = std::clamp(std::round(amplitude * 32768 * std::sin(2 * kPi * frequency * double(frame) / rate)), -32768.0, 32767.0);
        samples.push_back(int16_t(value));
        samples.push_back(int16_t(value));
    }
    return samples;
}

double thdPlusNoiseDecibels(const std::vector<double>& signal, double frequency, double rate)
{
    // Least squares over cos, sin and 1.
    std::array<std::array<double, 3>, 3> m {};
    std::array<double, 3> v {};
    for (size_t i = 0; i < signal.size(); ++i) {
        const double phase = 2 * kPi * frequency * double(i) / rate;
        // With cosine and sine both fitted, the tone's phase need not be known. The frequency is
        // taken as given, so a drift in pitch counts as residual.
        const std::array<double, 3> basis { std::cos(phase), std::sin(phase), 1 };
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                m[row][column] += basis[row] * basis[column];
            v[row] += basis[row] * signal[i];
        }
    }
    const std::array<double, 3> fit = solve(m, v);
    double residual = 0;
    double tone = 0;
    for (size_t i = 0; i < signal.size(); ++i) {
        const double phase = 2 * kPi * frequency * double(i) / rate;
        const double fitted = fit[0] * std::cos(phase) + fit[1] * std::sin(phase);
        tone += fitted * fitted;
        const double left = signal[i] - fitted - fit[2];
        residual += left * left;
    }
    // Both sums are energies, hence the factor 10: a residual of a millionth of the tone reads -60
    // dB.
    return 10 * std::log10(residual / tone);
}

double spectralThdPlusNoiseDecibels(const std::vector<double>& signal, double frequency, double rate, double spread)
{
    double windowPower = 0;
    const std::vector<double> power = powerSpectrum(signal, windowPower);
    const auto [from, to] = toneBins(power, frequency, rate, spread);
    double tone = 0;
    double rest = 0;
    // The first bins hold the window's share of any offset, not distortion.
    for (size_t bin = 4; bin < power.size(); ++bin)
        (bin >= from && bin <= to ? tone : rest) += power[bin];
    // The floor keeps the logarithm finite when nothing is left outside the tone. The window's
    // power would cancel in this ratio, so it is not used.
    return 10 * std::log10(std::max(rest, 1e-300) / tone);
}

double toneAmplitude(const std::vector<double>& signal, double frequency, double rate, double spread)
{
    double windowPower = 0;
    const std::vector<double> power = powerSpectrum(signal, windowPower);
    const auto [from, to] = toneBins(power, frequency, rate, spread);
    double tone = 0;
    for (size_t bin = from; bin <= to; ++bin)
        tone += power[bin];
    // Parseval for a transform of n points: a sine of amplitude a puts
    // n a^2 / 4 times the window's power into each side of the spectrum.
    const double n = 2.0 * double(power.size() - 1);
    // Solves tone = n * windowPower * a^2 / 4 for a; the band lies on one side of the spectrum, so
    // it holds one such share.
    return std::sqrt(4 * tone / (n * windowPower));
}

double largestStep(const std::vector<double>& signal)
{
    double largest = 0;
    for (size_t i = 1; i < signal.size(); ++i)
        largest = std::max(largest, std::fabs(signal[i] - signal[i - 1]));
    return largest;
}

// A straight ramp gives 0, whatever its slope: 0, 0.1, 0.2, 0.5 bends by 0 and then by 0.2. Fewer
// than three samples give 0.
double largestBend(const std::vector<double>& signal)
{
    double largest = 0;
    for (size_t i = 2; i < signal.size(); ++i)
        largest = std::max(largest, std::fabs(signal[i] - 2 * signal[i - 1] + signal[i - 2]));
    return largest;
}

double energyAboveDecibels(const std::vector<double>& signal, double frequency, double rate)
{
    double windowPower = 0;
    const std::vector<double> power = powerSpectrum(signal, windowPower);
    const double binWidth = rate / (2.0 * double(power.size() - 1));
    double above = 0;
    double whole = 0;
    for (size_t bin = 0; bin < power.size(); ++bin) {
        whole += power[bin];
        // A bin lying exactly at the frequency counts as above. The whole includes bin 0, so an
        // offset in the signal lowers the result.
        if (double(bin) * binWidth >= frequency)
            above += power[bin];
    }
    return 10 * std::log10(std::max(above, 1e-300) / whole);
}

}
