// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/SettingsFile.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cstdio>

namespace platform {
namespace {

std::unique_ptr<SettingsFile>& installed()
{
    static std::unique_ptr<SettingsFile> settings;
    return settings;
}

// QSettings reads nearly anything as keys and values, even random bytes, so
// what is no text is caught here: a settings file is UTF-8 without NULs.
bool holdsText(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Each line a section's name in brackets, a key with its value, a comment
// or nothing. Checked here as well as by QSettings, which tells a damaged
// file only the first time a process reads it.
bool holdsIniLines(const QByteArray& bytes)
{
    for (const QByteArray& line : bytes.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        if (trimmed.startsWith('[') ? !trimmed.endsWith(']') : !trimmed.contains('='))
            return false;
    }
    return true;
}

// Nothing there yet is fine; a file that is there must open and read as
// settings.
bool isReadableSettingsFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return holdsText(bytes) && holdsIniLines(bytes);
}

}

std::string SettingsFile::standardPath()
{
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Solmira/solmira.conf"))
        .toStdString();
}

SettingsFile::SettingsFile(const std::string& path)
    : m_path(path)
{
    const QString file = QString::fromStdString(path);
    m_readable = isReadableSettingsFile(file);
    m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (m_readable && m_settings->status() != QSettings::NoError)
        m_readable = false;
    if (!m_readable)
        warnOnce("could not be read");
}

SettingsFile::~SettingsFile() = default;

std::optional<std::string> SettingsFile::value(const std::string& key) const
{
    if (!m_readable || m_rejected.contains(key))
        return std::nullopt;
    const QVariant value = m_settings->value(QString::fromStdString(key));
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

bool SettingsFile::setValue(const std::string& key, const std::string& text)
{
    if (!m_readable) {
        if (writeAfresh(QString::fromStdString(key), QString::fromStdString(text)))
            return true;
    } else {
        for (const std::string& rejected : m_rejected)
            m_settings->remove(QString::fromStdString(rejected));
        m_rejected.clear();
        m_settings->setValue(QString::fromStdString(key), QString::fromStdString(text));
        m_settings->sync();
        if (m_settings->status() == QSettings::NoError)
            return true;
    }
    if (!m_toldWriteFailure) {
        m_toldWriteFailure = true;
        std::fprintf(stderr, "solmira: could not save the settings in %s.\n", m_path.c_str());
    }
    return false;
}

void SettingsFile::rejectValue(const std::string& key)
{
    m_rejected.insert(key);
    warnOnce("hold a value Solmira cannot use (" + key + ")");
}

void SettingsFile::warnOnce(const std::string& what)
{
    if (m_warned)
        return;
    m_warned = true;
    std::fprintf(stderr, "solmira: the settings in %s %s; using the defaults.\n", m_path.c_str(), what.c_str());
}

// The user changed a choice after the file was found damaged: it is written
// afresh rather than merged with what could not be read.
// The user changed a choice after the file was found damaged: it is written
// afresh with that choice, not merged with what could not be read. Qt keeps
// what it read of a path for the process, damaged keys included, so the new
// file is made under another name and put in place.
bool SettingsFile::writeAfresh(const QString& key, const QString& text)
{
    const QString path = QString::fromStdString(m_path);
    const QString fresh = path + QStringLiteral(".new");
    m_settings.reset();
    QFile::remove(fresh);
    bool written = false;
    {
        QSettings settings(fresh, QSettings::IniFormat);
        settings.setValue(key, text);
        settings.sync();
        written = settings.status() == QSettings::NoError;
    }
    written = written && (!QFile::exists(path) || QFile::remove(path)) && QFile::rename(fresh, path);
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    m_readable = written;
    m_rejected.clear();
    return written;
}

SettingsFile* programSettings()
{
    return installed().get();
}

void setProgramSettings(std::unique_ptr<SettingsFile> settings)
{
    installed() = std::move(settings);
}

}
