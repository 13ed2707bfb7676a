// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/TemporaryDirectory.h"

#include <cstdlib>
#include <system_error>

namespace fixtures {

// Makes the directory with mkdtemp, which fills in the pattern's X's in place; on failure the path
// stays empty and the destructor removes nothing.
TemporaryDirectory::TemporaryDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "solmira-test-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        m_path = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

}
