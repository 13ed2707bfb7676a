// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace tools {

// Deterministic pseudo-random numbers (32-bit xorshift): the same sequence
// from the same seed on every machine, so generated files never change
// between builds.
class Random {
public:
    explicit Random(std::uint32_t seed) : m_state(seed == 0 ? 1 : seed) { }

    // A uniform value in [-1, 1).
    double next();

private:
    std::uint32_t m_state;
};

}
