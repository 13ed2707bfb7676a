// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>
#include <string_view>

// An upload is written under a hidden temporary name until it is whole and
// playable (IncomingFile). Such a file must not outlive the program: the
// uploads under way are removed at exit and when the program is told to
// end, and those left by a run that was killed are removed the next time a
// server starts.
namespace upload_leftovers {

// The temporary files' names: this prefix and mkstemp's six characters.
inline constexpr std::string_view namePrefix = ".solmira-upload-";
bool isUploadName(std::string_view name);

// Notes an upload under way; answers its slot (-1 when none is free, and
// then that file is only removed by its owner or a later start).
int add(const std::string& path);
// The upload is gone or kept under its own name.
void remove(int slot);
// Removes the files of the uploads under way. Safe in a signal handler.
void removeUnderWay();

// Removes from `directory` the uploads of earlier runs: files of the
// pattern last changed before `since` that no upload under way holds.
void removeStale(const std::string& directory, std::chrono::system_clock::time_point since);

// Removes the uploads under way when the program exits or ends on SIGTERM
// or SIGINT (which then end it as before), and lets a write above the
// file-size limit fail rather than end the program. Called once, first
// thing in main.
void removeOnExit();

}
