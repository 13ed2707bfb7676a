// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

// A file being received is written under a hidden name that the record
// list never shows, and takes the record's name only once it is whole and
// playable: a cut-off, stopped or refused upload leaves nothing behind, and
// a record of the same name is only ever replaced by a good one. While it is
// written it is locked and noted among the uploads under way, so that
// neither the end of the program nor another run's start leaves or takes it.
class IncomingFile {
public:
    // Opens a new hidden file in `directory`, readable by everyone.
    explicit IncomingFile(const std::string& directory);
    // Removes the file unless it was kept.
    ~IncomingFile();
    IncomingFile(const IncomingFile&) = delete;
    IncomingFile& operator=(const IncomingFile&) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    const std::string& path() const { return m_path; }

    // All of the bytes, or false.
    bool write(const char* bytes, std::size_t count);
    // Closes the file; false when its last bytes could not be written.
    bool close();
    // Gives the file its record's name, replacing a file of that name.
    bool keepAs(const std::string& path);
    // Why the last of the operations above failed, in the system's words.
    std::string failure() const;

private:
    std::string m_path;
    int m_descriptor { -1 };
    int m_slot { -1 };
    int m_error { 0 };
    bool m_created { false };
    bool m_kept { false };
};
