// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// Where the user's records live and may be written: "Solmira" under the
// user's music folder, made when missing. Empty when there is none.
std::string musicDirectory();

// The read-only pictures, page images and demo records: "resources" next to
// the executable in a build tree, else share/solmira under the install prefix.
std::string resourceDirectory();

// Points both directories elsewhere (tests). An empty music directory means
// there is none.
void overrideDirectories(const std::string& music, const std::string& resources);

}
