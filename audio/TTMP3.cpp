// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTMP3.h"

TTMP3::TTMP3(const std::string& path)
    : m_filename(path)
{
}

uint32_t TTMP3::readBuffer(void*, uint32_t)
{
    // The buffer is left unwritten, whatever size is asked for, even zero.
    return 0;
}

void TTMP3::seekToByte(int64_t)
{
}
