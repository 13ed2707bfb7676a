// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/IncomingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

IncomingFile::IncomingFile(const std::string& directory)
    : m_path(directory + "/.solmira-upload-XXXXXX")
{
    m_descriptor = ::mkostemp(m_path.data(), O_CLOEXEC);
    if (m_descriptor >= 0)
        ::fchmod(m_descriptor, 0644);
}

IncomingFile::~IncomingFile()
{
    close();
    if (!m_kept)
        ::unlink(m_path.c_str());
}

bool IncomingFile::write(const char* bytes, std::size_t count)
{
    while (count > 0) {
        ssize_t written = ::write(m_descriptor, bytes, count);
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

bool IncomingFile::close()
{
    if (m_descriptor < 0)
        return true;
    int result = ::close(m_descriptor);
    m_descriptor = -1;
    return result == 0;
}

bool IncomingFile::keepAs(const std::string& path)
{
    m_kept = std::rename(m_path.c_str(), path.c_str()) == 0;
    return m_kept;
}
