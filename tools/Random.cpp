// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Random.h"

namespace tools {

// Advances the state by shifts and xors, where nonzero stays nonzero.
double Random::next()
{
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state / 2147483648.0 - 1.0;
}

}
