// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/Directories.h"

#include "platform/Mutex.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>
#include <optional>
#include <system_error>

namespace platform {
namespace {

// Answers where the records and the resources are. A path set through overrideDirectories wins;
// otherwise the default is worked out anew at each call, from the user's music folder or the
// executable's place. The mutex guards both overrides and is released before a default is
// computed, so no file system work happens under it.
struct Overrides {
    Mutex mutex;
    std::optional<std::string> music SOLMIRA_GUARDED_BY(mutex);
    std::optional<std::string> resources SOLMIRA_GUARDED_BY(mutex);
};

// Read by the server thread as well as the main thread.
Overrides& overrides()
{
    static Overrides instance;
    return instance;
}

std::filesystem::path executableDirectory()
{
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without a readable link the working directory stands in; if that fails too, the path is
    // empty, as these overloads do not throw.
    return error ? std::filesystem::current_path(error) : executable.parent_path();
}

std::string defaultMusicDirectory()
{
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty())
        music = QDir::homePath() + QStringLiteral("/Music");
    QString solmira = music + QStringLiteral("/Solmira");
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(solmira))
        return {};
    return solmira.toStdString();
}

std::string defaultResourceDirectory()
{
    std::filesystem::path beside = executableDirectory();
    std::error_code error;
    // A build tree keeps the resources next to the program; an installed
    // program finds them under its prefix.
    if (std::filesystem::is_directory(beside / "resources", error))
        return (beside / "resources").string();
    // For /usr/bin/solmira this gives /usr/share/solmira, without checking that it exists.
    return (beside.parent_path() / "share" / "solmira").string();
}

}

std::string musicDirectory()
{
    {
        Overrides& o = overrides();
        MutexLock lock(o.mutex);
        // Asks whether an override was set, not whether it holds text: an empty one is returned as
        // it is.
        if (o.music)
            return *o.music;
    }
    return defaultMusicDirectory();
}

std::string resourceDirectory()
{
    {
        Overrides& o = overrides();
        MutexLock lock(o.mutex);
        if (o.resources)
            return *o.resources;
    }
    return defaultResourceDirectory();
}

void overrideDirectories(const std::string& music, const std::string& resources)
{
    Overrides& o = overrides();
    MutexLock lock(o.mutex);
    o.music = music;
    o.resources = resources;
}

}
