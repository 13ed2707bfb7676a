// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/IncomingFile.h"

#include "transfer/UploadLeftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Receives a file under a temporary name, then renames it into place or deletes it. The
// constructor creates, locks and registers the file, write() and close() complete it, and keepAs()
// renames it, after which the destructor has nothing to unlink. Failures leave an error number in
// m_error for failure() to put into words.
IncomingFile::IncomingFile(const std::string& directory)
    : m_path(directory + "/" + std::string(upload_leftovers::namePrefix) + "XXXXXX")
{
    // Fills in the X's within m_path itself, which is the file's real name from here on.
    m_descriptor = ::mkostemp(m_path.data(), O_CLOEXEC);
    if (m_descriptor < 0) {
        m_error = errno;
        return;
    }
    m_created = true;
    ::fchmod(m_descriptor, 0644);
    ::flock(m_descriptor, LOCK_EX);
    m_slot = upload_leftovers::add(m_path);
}

IncomingFile::~IncomingFile()
{
    close();
    if (m_created && !m_kept)
        ::unlink(m_path.c_str());
    upload_leftovers::remove(m_slot);
}

bool IncomingFile::write(const char* bytes, std::size_t count)
{
    while (count > 0) {
        ssize_t written = ::write(m_descriptor, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of zero bytes sets no errno, so a full disk is reported instead.
            m_error = written < 0 ? errno : ENOSPC;
            return false;
        }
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
    if (result != 0)
        m_error = errno;
    return result == 0;
}

bool IncomingFile::keepAs(const std::string& path)
{
    // rename() works only within one file system; when it fails, m_kept stays false and the
    // destructor removes the file.
    m_kept = std::rename(m_path.c_str(), path.c_str()) == 0;
    if (!m_kept) {
        m_error = errno;
        return false;
    }
    upload_leftovers::remove(m_slot);
    m_slot = -1;
    return true;
}

std::string IncomingFile::failure() const
{
    return std::strerror(m_error);
}
