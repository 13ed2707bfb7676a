// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/DemoSynth.h"

#include "tools/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

namespace tools {

namespace {

// Renders two short pieces of music into interleaved stereo floats. Each piece builds a Mix of
// fixed length, adds drums, bass and stabs at frames taken from its step grid, and ends with
// finish, which sets the level. Voices only add to the mix, so overlapping sounds sum. The noise
// voices of a piece share one Random, so the order of the calls is part of the result: adding,
// moving or removing a noisy hit changes the noise of those rendered after it.
constexpr double pi = std::numbers::pi;
// A double, so that i / rate gives fractions of a second; dividing by the int sampleRate would
// truncate to whole seconds.
constexpr double rate = DemoSynth::sampleRate;
constexpr int stepsPerBar = 16;
// The loudest sample of a record, below full scale so that the Ogg
// encoder's small overshoots cannot clip either.
constexpr float peakLevel = 0.84f;

// Equal temperament around note 69 at 440 Hz: twelve notes double the frequency, so 57 gives 220
// Hz and 36 about 65.4 Hz.
double noteFrequency(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A stereo mix being built, with the song's grid of sixteenth notes.
class Mix {
public:
    // A step is a quarter of a beat: 44100 * 60 / 100 / 4 = 6615 frames at 100 bpm, 5250 at 126.
    // The tail is extra room after the last bar in which the final sounds ring out.
    Mix(double bpm, int bars, double tailSeconds)
        : m_stepFrames(rate * 60.0 / bpm / 4)
        , m_left(static_cast<size_t>(m_stepFrames * stepsPerBar * bars + tailSeconds * rate), 0.0f)
        , m_right(m_left.size(), 0.0f)
    {
    }

    double stepFrames() const { return m_stepFrames; }
    int frames() const { return static_cast<int>(m_left.size()); }
    // Rounds the product rather than summing rounded steps, so the error stays within half a frame
    // however late the step is.
    int frameOfStep(int step) const { return static_cast<int>(std::lround(step * m_stepFrames)); }

    // Adds a sample at `frame`, placed by `pan` (-1 left .. 1 right) with
    // equal power.
    void add(int frame, double value, double pan)
    {
        // Voices don't check the length of the mix: whatever rings past its end is dropped here.
        if (frame < 0 || frame >= frames())
            return;
        // Maps the pan to an angle between 0 and a quarter turn. In the centre sine and cosine are
        // both 0.707, which the factor sqrt(2) brings back to a gain of 1; hard left gives 1.414
        // and 0. The squares of the two gains add up to 2 at every position.
        const double angle = (pan + 1) * pi / 4;
        m_left[static_cast<size_t>(frame)] += static_cast<float>(value * std::cos(angle) * std::sqrt(2.0));
        m_right[static_cast<size_t>(frame)] += static_cast<float>(value * std::sin(angle) * std::sqrt(2.0));
    }

    // For voices that make their own left and right signals; no pan law is applied.
    void addStereo(int frame, double left, double right)
    {
        if (frame < 0 || frame >= frames())
            return;
        m_left[static_cast<size_t>(frame)] += static_cast<float>(left);
        m_right[static_cast<size_t>(frame)] += static_cast<float>(right);
    }

    // Scales the mix to the record's peak level, fades the last 50 ms and
    // interleaves it.
    DemoSynth::Samples finish() const
    {
        // One peak over both channels, and so one gain, keeps the stereo balance. A silent mix
        // keeps a gain of 1 instead of dividing by zero.
        float peak = 0;
        for (size_t i = 0; i < m_left.size(); ++i)
            peak = std::max({ peak, std::abs(m_left[i]), std::abs(m_right[i]) });
        const float gain = peak > 0 ? peakLevel / peak : 1.0f;
        const int fade = static_cast<int>(0.05 * rate);
        DemoSynth::Samples samples(m_left.size() * 2);
        for (int i = 0; i < frames(); ++i) {
            // The fade is 2205 frames long: frames at least that far from the last one keep their
            // full level, and the last one is exactly 0, so the record ends without a click.
            const float tail = std::min(1.0f, static_cast<float>(frames() - 1 - i) / fade);
            samples[2 * static_cast<size_t>(i)] = m_left[static_cast<size_t>(i)] * gain * tail;
            samples[2 * static_cast<size_t>(i) + 1] = m_right[static_cast<size_t>(i)] * gain * tail;
        }
        return samples;
    }

private:
    // The fields are initialised in the order declared here, and the length of m_left needs
    // m_stepFrames while that of m_right needs m_left, so keep this order.
    double m_stepFrames;
    std::vector<float> m_left;
    std::vector<float> m_right;
};

// A state-variable filter in its trapezoidal form: stable at any cutoff and
// resonance, with low-, band- and high-pass outputs.
class Filter {
public:
    struct Outputs {
        double low;
        double band;
        double high;
    };

    // Changes the coefficients but not the state, so the cutoff can move in the middle of a sound.
    // `q` must not be zero. The clamp tops out at 19845 Hz, which keeps the tangent's argument
    // below pi / 2, where it would run off to infinity.
    void set(double cutoff, double q)
    {
        const double g = std::tan(pi * std::clamp(cutoff, 20.0, rate * 0.45) / rate);
        m_k = 1.0 / q;
        m_a1 = 1.0 / (1.0 + g * (g + m_k));
        m_a2 = g * m_a1;
        m_a3 = g * m_a2;
    }

    // Call it once per sample, in order, because each call moves the state on. The band output
    // peaks at a gain of about q at the cutoff, so a resonant filter is louder as well as
    // narrower.
    Outputs process(double input)
    {
        const double v3 = input - m_ic2;
        const double v1 = m_a1 * m_ic1 + m_a2 * v3;
        const double v2 = m_ic2 + m_a2 * m_ic1 + m_a3 * v3;
        m_ic1 = 2 * v1 - m_ic1;
        m_ic2 = 2 * v2 - m_ic2;
        return { v2, v1, input - m_k * v1 - v2 };
    }

private:
    double m_k { 1 };
    double m_a1 { 0 };
    double m_a2 { 0 };
    double m_a3 { 0 };
    // The memory of the two integrators. It belongs to one signal, so two channels or two bands
    // need a Filter each.
    double m_ic1 { 0 };
    double m_ic2 { 0 };
};

// A band-limited sawtooth (polyBLEP), so high notes do not alias.
class Saw {
public:
    // Only the phase is kept between calls, so the frequency may change on every sample without a
    // jump in the wave. One subtraction is enough to wrap while the frequency is below the sample
    // rate.
    double next(double frequency)
    {
        const double increment = frequency / rate;
        m_phase += increment;
        if (m_phase >= 1)
            m_phase -= 1;
        double value = 2 * m_phase - 1;
        // Rounds off the jump from 1 to -1 over one sample on each side. Right after the wrap t is
        // 0 and the value -1 becomes 0; at t = 1 the correction has faded to nothing. The other
        // branch mirrors this, with t running from -1 to 0.
        if (m_phase < increment) {
            const double t = m_phase / increment;
            value -= t + t - t * t - 1;
        } else if (m_phase > 1 - increment) {
            const double t = (m_phase - 1) / increment;
            value -= t * t + t + t + 1;
        }
        return value;
    }

    // The phase is in cycles. A start between 1 and 2 is wrapped by the first call of next: the
    // fifth voice on the right of a stab starts at 1.41 and continues from 0.41.
    void setPhase(double phase) { m_phase = phase; }

private:
    double m_phase { 0 };
};

void addKick(Mix& mix, int start, double gain)
{
    // The pitch falls from 156 Hz towards 46 Hz, so the phase is summed frame by frame; the sine
    // of frequency times time would give a wrong pitch while the frequency moves.
    double phase = 0;
    for (int i = 0; i < static_cast<int>(0.5 * rate); ++i) {
        const double t = i / rate;
        const double frequency = 46 + 110 * std::exp(-t * 30);
        phase += 2 * pi * frequency / rate;
        const double body = std::sin(phase) * std::exp(-t * 6.5);
        // A very short offset that gives the attack its edge. The tanh below then rounds the sum
        // and keeps it within `gain`.
        const double click = std::exp(-t * 900) * 0.5;
        mix.add(start + i, gain * std::tanh(1.4 * (body + click)), 0);
    }
}

void addSnare(Mix& mix, int start, double gain, Random& random)
{
    // Two short sines make the drum's body and high-passed noise its rattle. The noise decays more
    // slowly, 15 per second against 28 and 34, so it forms the tail.
    Filter bright;
    bright.set(1800, 0.7);
    for (int i = 0; i < static_cast<int>(0.3 * rate); ++i) {
        const double t = i / rate;
        const double tone = std::sin(2 * pi * 185 * t) * std::exp(-t * 28) * 0.55 + std::sin(2 * pi * 330 * t) * std::exp(-t * 34) * 0.25;
        const double rattle = bright.process(random.next()).high * std::exp(-t * 15);
        mix.add(start + i, gain * (tone + rattle * 0.9), 0.08);
    }
}

void addClap(Mix& mix, int start, double gain, Random& random)
{
    Filter body;
    body.set(1300, 1.6);
    for (int i = 0; i < static_cast<int>(0.35 * rate); ++i) {
        // The fmod restarts the burst's decay at 0, 11 and 22 ms, and the gate ends the bursts at
        // 33 ms.
        const double t = i / rate;
        // Three hands slightly apart, then the room.
        const double bursts = std::exp(-std::fmod(t, 0.011) * 350) * (t < 0.033 ? 1.0 : 0.0);
        // One of the two terms is zero on either side of 33 ms, so the maximum simply picks the
        // phase in force; the second starts at 0.8.
        const double envelope = std::max(bursts, std::exp(-(t - 0.033) * 14) * (t >= 0.033 ? 0.8 : 0.0));
        mix.add(start + i, gain * body.process(random.next()).band * envelope * 2.2, -0.1);
    }
}

void addHat(Mix& mix, int start, double gain, bool open, Random& random)
{
    // Inharmonic square waves, as cymbal circuits make them, plus noise.
    constexpr std::array<double, 6> partials { 205.3, 304.4, 369.6, 522.7, 540.0, 800.0 };
    Filter air;
    air.set(7500, 0.9);
    // Decay and length belong together: the level is down to exp(-8 * 0.45) = 0.027 when an open
    // hat is cut off and 0.013 for a closed one. A slower decay needs a longer sound, or its end
    // will click.
    const double decay = open ? 8 : 48;
    const int length = static_cast<int>((open ? 0.45 : 0.09) * rate);
    for (int i = 0; i < length; ++i) {
        const double t = i / rate;
        double metal = 0;
        for (double partial : partials)
            metal += std::sin(2 * pi * partial * 5.3 * t) > 0 ? 1.0 : -1.0;
        // The sum of six values of 1 or -1 is divided by 6 to bring it back into -1..1 before the
        // noise joins it.
        const double source = metal / 6 * 0.6 + random.next() * 0.6;
        mix.add(start + i, gain * air.process(source).high * std::exp(-t * decay), 0.35);
    }
}

// Formants of sung vowels: the stab sweeps from one to another.
struct Vowel {
    // Both are centre frequencies in Hz for the band-pass filters of addVocalStab.
    double first;
    double second;
};
constexpr Vowel vowelA { 800, 1150 };
constexpr Vowel vowelE { 400, 1700 };
constexpr Vowel vowelO { 450, 800 };
constexpr Vowel vowelU { 325, 700 };

// A chord of detuned saws sung through two moving formant filters: a
// "wah" / "aah-ooh" that is easy to hear when scratched.
void addVocalStab(Mix& mix, int start, double seconds, std::initializer_list<int> chord, Vowel from, Vowel to, double gain)
{
    // Each note has one saw per channel, tuned 0.4 % down on the left and up on the right and
    // started at different phases, which makes the chord wide.
    std::vector<Saw> left(chord.size());
    std::vector<Saw> right(chord.size());
    for (size_t v = 0; v < chord.size(); ++v) {
        left[v].setPhase(0.13 * static_cast<double>(v));
        right[v].setPhase(0.57 + 0.21 * static_cast<double>(v));
    }
    std::array<Filter, 4> formants;
    // The extra 0.15 s holds the release, which is down to about 0.011 by then.
    const int length = static_cast<int>((seconds + 0.15) * rate);
    for (int i = 0; i < length; ++i) {
        const double t = i / rate;
        // `seconds` must be above zero, as it divides here. The clamp holds the target vowel
        // during the release.
        const double sweep = std::clamp(t / seconds, 0.0, 1.0);
        const double first = from.first + (to.first - from.first) * sweep;
        const double second = from.second + (to.second - from.second) * sweep;
        // Renews the coefficients every 32 frames, about 0.7 ms, to save tangents. Frame 0 is
        // included, so the filters are set before their first use. Filters 0 and 1 serve the left
        // channel, 2 and 3 the right.
        if (i % 32 == 0) {
            formants[0].set(first, 7);
            formants[1].set(second, 9);
            formants[2].set(first, 7);
            formants[3].set(second, 9);
        }
        double l = 0;
        double r = 0;
        size_t v = 0;
        for (int note : chord) {
            const double frequency = noteFrequency(note);
            l += left[v].next(frequency * 0.996);
            r += right[v].next(frequency * 1.004);
            ++v;
        }
        const double attack = std::min(1.0, t / 0.012);
        const double release = t < seconds ? 1.0 : std::exp(-(t - seconds) * 30);
        // Dividing by the number of notes keeps large chords from being louder than small ones;
        // the chord must not be empty.
        const double envelope = attack * release * gain / static_cast<double>(chord.size());
        const double outLeft = formants[0].process(l).band + 0.6 * formants[1].process(l).band;
        const double outRight = formants[2].process(r).band + 0.6 * formants[3].process(r).band;
        mix.addStereo(start + i, outLeft * envelope, outRight * envelope);
    }
}

// A rising noise sweep over `seconds`, leading into the next bar.
void addRiser(Mix& mix, int start, double seconds, double gain, Random& random)
{
    Filter sweep;
    const int length = static_cast<int>(seconds * rate);
    for (int i = 0; i < length; ++i) {
        // Runs from 0 to just under 1 and drives everything: the volume grows with it, the cutoff
        // climbs by equal ratios from 300 Hz towards 9000 Hz (about 1643 Hz halfway), and the pan
        // makes three full swings.
        const double progress = static_cast<double>(i) / length;
        if (i % 32 == 0)
            sweep.set(300 * std::pow(30.0, progress), 5);
        mix.add(start + i, gain * sweep.process(random.next()).band * progress, std::sin(progress * 6 * pi) * 0.5);
    }
}

// A bass line: one note (a MIDI number) per step; `rest` is silence, `tie`
// holds the note before. Accents and slides are marked one character a step.
constexpr int rest = -1;
// Both markers are negative, so a test for >= 0 finds the real notes.
constexpr int tie = -2;

// `accents` and `slides` are indexed by the step in the bar on which they are read and need
// sixteen characters. `transpose` repeats when the song has more bars than entries and must not be
// empty; `resonance` and `drive` must not be zero, as both end up as divisors.
struct BassLine {
    std::array<int, stepsPerBar> notes;
    std::string_view accents;      // 'x' where the step is accented
    std::string_view slides;       // 'x' where the note glides from the last
    std::vector<int> transpose;    // per bar, in semitones
    double gate;                   // fraction of a step a note sounds
    double cutoff;                 // filter cutoff at rest, Hz
    double envelope;               // how far each note opens the filter
    double decay;                  // filter envelope decay, per second
    double resonance;              // filter Q
    double drive;                  // saturation after the filter
};

// The cutoff's slow movement over the song: a function of its position, 0..1.
using Sweep = double (*)(double);

// One voice runs through the whole mix, tail included, so pitch, level and filter carry over from
// note to note, which is what makes slides possible.
void addBass(Mix& mix, const BassLine& line, int bars, Sweep sweep, double gain)
{
    Saw saw;
    Filter filter;
    double frequency = noteFrequency(36);
    double amplitude = 0;
    double sinceNote = 1;
    int current = rest;
    const int total = mix.frameOfStep(bars * stepsPerBar);
    for (int i = 0; i < mix.frames(); ++i) {
        const int step = static_cast<int>(i / mix.stepFrames());
        const int inBar = step % stepsPerBar;
        const int bar = step / stepsPerBar;
        const double intoStep = i - step * mix.stepFrames();
        // In the tail the line reads as a rest, so the level dies away and `transpose` is not
        // consulted beyond the last bar.
        const bool playing = i < total;
        const int written = playing ? line.notes[static_cast<size_t>(inBar)] : rest;
        // True on a single frame per step, the first one at or after the step's exact start, even
        // when steps are not a whole number of frames.
        const bool startsNote = written >= 0 && intoStep < 1;
        const bool accent = line.accents[static_cast<size_t>(inBar)] == 'x';
        if (startsNote) {
            current = written + line.transpose[static_cast<size_t>(bar) % line.transpose.size()];
            const bool slide = line.slides[static_cast<size_t>(inBar)] == 'x';
            // A slide keeps the old frequency and leaves the filter envelope running; only
            // `current` changes, and the pitch glides to it below.
            if (!slide) {
                frequency = noteFrequency(current);
                sinceNote = 0;
            }
        }
        const bool held = written == tie || (written >= 0 && intoStep < line.gate * mix.stepFrames());
        const bool gateOn = playing && current != rest && held;
        // Forgets the note, so a tie after a rest stays silent instead of reviving it.
        if (written == rest)
            current = rest;
        // Closes 0.25 % of the gap per frame, a time constant of about 9 ms. Without a slide the
        // gap is already zero.
        if (current >= 0)
            frequency += (noteFrequency(current) - frequency) * 0.0025;
        // Smooths the gate to avoid clicks: the level follows in about 50 frames when opening and
        // 250 when closing.
        amplitude += ((gateOn ? (accent ? 1.0 : 0.75) : 0.0) - amplitude) * (gateOn ? 0.02 : 0.004);
        sinceNote += 1 / rate;
        if (i % 16 == 0) {
            const double position = std::min(1.0, static_cast<double>(i) / total);
            // Multiplies the resting cutoff. The first acid note, unaccented, starts near 260 *
            // 0.6 * (1 + 5.5) = 1014 Hz and falls back towards 156 Hz.
            const double opening = 1 + line.envelope * std::exp(-sinceNote * line.decay) * (accent ? 1.8 : 1.0);
            filter.set(line.cutoff * sweep(position) * opening, line.resonance);
        }
        const double tone = filter.process(saw.next(frequency)).low;
        // Dividing by tanh(drive) maps a tone of 1 to 1 whatever the drive. The amplitude comes
        // after the saturation, so accents change the loudness and not the distortion.
        mix.add(i, gain * std::tanh(line.drive * tone) / std::tanh(line.drive) * amplitude, 0);
    }
}

// Drum patterns: one character per step ('x' a hit, 'X' an accent, 'o' an
// open hat); the last bar may have a fill.
struct Drums {
    // `kick`, `snare` and `hats` need sixteen characters. `clap` may be empty for none, and
    // `fillSnare` for no fill.
    std::string_view kick;
    std::string_view snare;
    std::string_view clap;
    std::string_view hats;
    std::string_view fillSnare;
};

void addDrums(Mix& mix, const Drums& drums, int bars, Random& random)
{
    for (int bar = 0; bar < bars; ++bar) {
        const bool last = bar == bars - 1;
        const std::string_view snare = last && !drums.fillSnare.empty() ? drums.fillSnare : drums.snare;
        for (int step = 0; step < stepsPerBar; ++step) {
            const int frame = mix.frameOfStep(bar * stepsPerBar + step);
            const auto at = static_cast<size_t>(step);
            if (drums.kick[at] != '.')
                addKick(mix, frame, drums.kick[at] == 'X' ? 1.0 : 0.85);
            if (snare[at] != '.')
                addSnare(mix, frame, snare[at] == 'X' ? 0.75 : 0.3, random);
            if (!drums.clap.empty() && drums.clap[at] != '.')
                addClap(mix, frame, 0.6, random);
            // Closed hats on the off-beats, steps 2, 6, 10 and 14, are as loud as open ones; the
            // others are softer.
            if (drums.hats[at] != '.')
                addHat(mix, frame, drums.hats[at] == 'o' ? 0.3 : (step % 4 == 2 ? 0.3 : 0.18), drums.hats[at] == 'o', random);
        }
    }
}

}

DemoSynth::Samples DemoSynth::breakbeat()
{
    constexpr double bpm = 100;
    constexpr int bars = 6;
    // Six bars of 16 * 6615 frames plus 26460 for the tail make 661500 frames, exactly 15 s.
    Mix mix(bpm, bars, 0.6);
    Random random(0xB8EA);
    const Drums drums {
        "x.x.......x..x..",
        "....X..x.x..X..x",
        "",
        "x.x.x.x.x.x.x.o.",
        "....X..xX.xxXxXX",
    };
    addDrums(mix, drums, bars, random);
    const BassLine bass {
        { 33, tie, tie, 33, rest, rest, 36, tie, 38, rest, 40, tie, rest, 43, tie, rest },
        "x..x......x.....",
        "................",
        { 0, 0, 5, 3, 0, 7 },
        0.85, 180, 3.0, 9, 1.2, 1.5,
    };
    addBass(mix, bass, bars, [](double) { return 1.0; }, 0.55);
    const std::initializer_list<int> chord { 57, 60, 64, 67, 71 };
    for (int bar : { 1, 3 }) {
        addVocalStab(mix, mix.frameOfStep(bar * stepsPerBar), 0.22, chord, vowelA, vowelO, 0.5);
        addVocalStab(mix, mix.frameOfStep(bar * stepsPerBar + 10), 0.18, chord, vowelE, vowelA, 0.45);
    }
    // Starts halfway through the fifth bar, at 10.8 s, and is held for 1.6 s into the last one.
    addVocalStab(mix, mix.frameOfStep(4 * stepsPerBar + 8), 1.6, { 57, 64, 69, 72 }, vowelE, vowelU, 0.6);
    return mix.finish();
}

DemoSynth::Samples DemoSynth::acidLoop()
{
    constexpr double bpm = 126;
    constexpr int bars = 8;
    Mix mix(bpm, bars, 0.6);
    Random random(0xAC1D);
    const Drums drums {
        "x...x...x...x...",
        "................",
        "....x.......x...",
        "x.o.x.o.x.o.x.ox",
        "",
    };
    addDrums(mix, drums, bars, random);
    const BassLine acid {
        { 36, 36, 48, 36, 39, rest, 46, 36, 36, 43, 36, 48, rest, 36, 39, 43 },
        "..x...x....x...x",
        "...x.....x...x..",
        { 0, 0, 0, 0, 3, 3, -2, 0 },
        0.6, 260, 5.5, 14, 7.5, 2.5,
    };
    // The filter opens over the first half of the loop and closes again.
    addBass(mix, acid, bars, [](double position) { return 0.6 + 4.2 * std::sin(position * pi); }, 0.5);
    // Four beats at this tempo are one bar, so the riser ends just where the fifth bar, the first
    // with stabs, begins.
    addRiser(mix, mix.frameOfStep(3 * stepsPerBar), 60.0 / bpm * 4, 0.25, random);
    const std::initializer_list<int> chord { 60, 63, 67, 70 };
    for (int bar = 4; bar < bars; ++bar) {
        addVocalStab(mix, mix.frameOfStep(bar * stepsPerBar + 6), 0.12, chord, vowelO, vowelA, 0.45);
        addVocalStab(mix, mix.frameOfStep(bar * stepsPerBar + 14), 0.12, chord, vowelA, vowelE, 0.45);
    }
    return mix.finish();
}

}
