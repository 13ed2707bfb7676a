// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/TTFilePicker.h"

#include "library/RecordNameOrder.h"
#include "platform/screen/services/Directories.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// Gathers playable names from two directories, shows them as table rows and turns a tapped row
// back into a full path. Rows hold only file names, so the directory is settled on disk when a row
// is tapped. The static scan works without a picker; the constructor runs it once and keeps one
// cell per name, from which the table's callbacks are answered. A choice or a cancel reaches the
// owner through the delegate.
constexpr std::array<std::string_view, 4> recordExtensions { "wav", "ogg", "aif", "aiff" };

bool isReadable(const std::string& path)
{
    return access(path.c_str(), R_OK) == 0;
}

}

std::string TTFilePicker::musicDirectory()
{
    return platform::musicDirectory();
}

std::optional<std::vector<std::string>> TTFilePicker::fileList()
{
    // Keeps "no music directory" (nullopt) apart from "nothing found" (an empty list);
    // readFileList alone would still return the resource names.
    if (musicDirectory().empty())
        return std::nullopt;
    return readFileList();
}

std::vector<std::string> TTFilePicker::readFileList()
{
    std::vector<std::string> names;
    std::string music = musicDirectory();
    if (!music.empty())
        readDirectory(music, names);
    // Must come second: selectRecord relies on the music directory's copy of a duplicate name
    // having the lower row.
    readDirectory(platform::resourceDirectory(), names);
    return names;
}

void TTFilePicker::readDirectory(const std::string& path, std::vector<std::string>& intoArray)
{
    // The error_code forms keep a vanished or unreadable directory from
    // throwing; it simply contributes no names.
    std::error_code error;
    std::filesystem::directory_iterator entries(path, error);
    if (error)
        return;
    // Linux lists a directory in no particular order; a person looks for a
    // record by its name.
    const auto first = static_cast<std::ptrdiff_t>(intoArray.size());
    for (auto end = std::filesystem::directory_iterator(); entries != end; entries.increment(error)) {
        if (error)
            break;
        std::string name = entries->path().filename().string();
        if (isRecordName(name))
            intoArray.push_back(std::move(name));
    }
    // Sorts only the names added by this call, so those a former call appended keep their places
    // in front.
    std::sort(intoArray.begin() + first, intoArray.end(), RecordNameOrder());
}

bool TTFilePicker::isRecordName(const std::string& name)
{
    // The last dot counts: "take.2.WAV" yields "wav" and is accepted, while "take." yields an
    // empty extension and is not.
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot + 1);
    // std::tolower is undefined for negative values other than EOF, hence the unsigned char
    // parameter for bytes beyond ASCII.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(recordExtensions.begin(), recordExtensions.end(), extension) != recordExtensions.end();
}

TTFilePicker::TTFilePicker(platform::Rect frame, TTFilePickerDelegate* delegate)
    : m_tableView(std::make_shared<platform::TableView>(
          platform::Rect(frame.x(), frame.y() + frame.height(), frame.width(), frame.height())))
    , m_delegate(delegate)
{
    // The cells exist before the table gets its data source, so its first question about rows
    // already finds them all. Each cell's text is also the record's name for selectRecord and for
    // a tap.
    for (const std::string& name : readFileList()) {
        auto cell = std::make_shared<platform::TableViewCell>();
        cell->setText(name);
        m_fileArray.push_back(std::move(cell));
    }
    m_tableView->setDelegate(this);
    m_tableView->setDataSource(this);
    m_tableView->animateFrame(frame, slideSeconds);
}

TTFilePicker::~TTFilePicker()
{
    // The table outlives us if its superview still holds it; it must not call
    // back into a list that is gone.
    m_tableView->setDelegate(nullptr);
    m_tableView->setDataSource(nullptr);
    m_tableView->removeFromSuperview();
}

void TTFilePicker::selectRecord(const std::string& path)
{
    const std::filesystem::path chosen(path);
    const std::string name = chosen.filename().string();
    // Compares the paths as written, without asking the file system, so another spelling of the
    // same directory does not match.
    const bool inMusicDirectory = chosen.parent_path() == std::filesystem::path(musicDirectory());
    int found = -1;
    for (int row = 0; row < static_cast<int>(m_fileArray.size()); ++row) {
        if (m_fileArray[row]->text() != name)
            continue;
        // Without the break the last match wins: with "a.wav" in rows 0 and 4, a path in the music
        // directory selects row 0 and one in the resource directory row 4.
        found = row;
        // A name in both places is listed twice, the music directory's first.
        if (inMusicDirectory)
            break;
    }
    m_tableView->selectRow(found);
}

void TTFilePicker::animateOut()
{
    platform::Rect frame = m_tableView->frame();
    // A y of minus the height puts the table's lower edge at its superview's top edge.
    m_tableView->animateFrame({ frame.x(), -frame.height(), frame.width(), frame.height() }, slideSeconds);
}

void TTFilePicker::cancel()
{
    // The delegate call comes last because the owner may release this list inside it.
    animateOut();
    if (m_delegate)
        m_delegate->choseMP3File(std::nullopt);
}

int TTFilePicker::tableViewNumberOfRowsInSection(platform::TableView&, int)
{
    return static_cast<int>(m_fileArray.size());
}

std::shared_ptr<platform::TableViewCell> TTFilePicker::tableViewCellForRowAtIndexPath(platform::TableView&, platform::IndexPath indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_fileArray.size()))
        return nullptr;
    return m_fileArray[indexPath.row];
}

void TTFilePicker::tableViewDidSelectRowAtIndexPath(platform::TableView&, platform::IndexPath indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_fileArray.size()))
        return;
    const std::string& name = m_fileArray[indexPath.row]->text();
    // The names were read at construction, so a file may have gone since; this checks the disk at
    // the moment of the tap.
    std::optional<std::string> path = resolve(name);
    if (!path)
        return;
    if (m_delegate)
        m_delegate->choseMP3File(path);
    animateOut();
}

std::optional<std::string> TTFilePicker::resolve(const std::string& name)
{
    // Without a music directory the first candidate would be "/name" at the
    // file system's root, so that place is skipped rather than tried.
    std::string music = musicDirectory();
    if (!music.empty() && isReadable(music + "/" + name))
        return music + "/" + name;
    std::string resource = platform::resourceDirectory() + "/" + name;
    if (isReadable(resource))
        return resource;
    std::printf("TTFilePicker: couldn't access '%s'!\n", resource.c_str());
    // Output to a pipe or file is usually block buffered, so the line would otherwise appear late.
    std::fflush(stdout);
    return std::nullopt;
}
