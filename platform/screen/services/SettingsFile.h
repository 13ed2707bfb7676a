// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

class QSettings;
class QString;

namespace platform {

// The choices the program keeps from one run to the next, as text under
// keys such as "latency" or "window/width", in one INI file:
// $XDG_CONFIG_HOME/Solmira/solmira.conf (~/.config/Solmira/ by default).
//
// A file that cannot be read, or is no settings file at all, counts as
// absent: every choice takes its default, the program says so in one line
// on standard error, and the file stays as it is until the user changes a
// choice; then it is written afresh with that choice alone. A single value
// the program cannot use is treated the same way, on its own.
//
// Main thread.
class SettingsFile {
public:
    // Where the program's settings live, from the environment as it is now.
    static std::string standardPath();

    // Reads the file at `path` (missing is fine: nothing saved yet).
    explicit SettingsFile(const std::string& path);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const std::string& path() const { return m_path; }
    // False when the file was there but damaged or unreadable.
    bool wasReadable() const { return m_readable; }

    // The saved text for `key`; nothing when none was saved (or the file was
    // damaged, or the value was found unusable).
    std::optional<std::string> value(const std::string& key) const;
    // Saves `text` for `key` now. False (said once on standard error) when
    // the file cannot be written.
    bool setValue(const std::string& key, const std::string& text);
    // A saved value the program cannot use: it reads as absent from now on,
    // the warning is given (once), and the value goes at the next write.
    void rejectValue(const std::string& key);

private:
    void warnOnce(const std::string& what);
    bool writeAfresh(const QString& key, const QString& text);

    std::string m_path;
    std::unique_ptr<QSettings> m_settings;
    bool m_readable { true };
    std::set<std::string> m_rejected;
    bool m_warned { false };
    bool m_toldWriteFailure { false };
};

// The program's settings, set once at start; null where nothing is kept (as
// in most tests), so that code which saves a choice then saves nothing.
SettingsFile* programSettings();
void setProgramSettings(std::unique_ptr<SettingsFile> settings);

}
