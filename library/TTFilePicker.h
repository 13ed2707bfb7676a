// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/TTFilePickerDelegate.h"
#include "platform/screen/Geometry.h"
#include "platform/screen/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The records of the music directory and of the resource directory, listed
// on a screen of their own; a tap hands the chosen record's full path to the
// owner. The class operations are also the upload server's view of the
// library, so they touch nothing but the file system and may run on any
// thread.
class TTFilePicker final : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    // Where the user's records live; empty when there is none.
    static std::string musicDirectory();
    // The record names, music directory first; nothing when there is no music
    // directory.
    static std::optional<std::vector<std::string>> fileList();
    // The names of both directories, each directory's in RecordNameOrder;
    // a name found in both is listed twice.
    static std::vector<std::string> readFileList();
    // Appends the playable names found directly in `path`, in RecordNameOrder
    // (the file system lists them in no particular order); a directory that
    // cannot be listed adds nothing.
    static void readDirectory(const std::string& path, std::vector<std::string>& intoArray);
    // Whether a name ends in one of the record extensions, in any case.
    static bool isRecordName(const std::string& name);

    // Main thread. Reads the names once and slides the list in from below
    // `frame` into it; the owner adds view() to its own view and keeps the
    // list until it has been told a choice or a cancel.
    TTFilePicker(platform::Rect frame, TTFilePickerDelegate* delegate);
    // Takes the list off the screen.
    ~TTFilePicker() override;

    TTFilePicker(const TTFilePicker&) = delete;
    TTFilePicker& operator=(const TTFilePicker&) = delete;

    const std::shared_ptr<platform::TableView>& view() const { return m_tableView; }

    // Shows the row of the record at `path` selected, if it is listed; tells
    // the owner nothing.
    void selectRecord(const std::string& path);

    // Slides the list out above the owner's view (it stays a subview).
    void animateOut();
    // Leaves the list without a choice: slides it out and tells the owner
    // nothing was chosen.
    void cancel();

    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
    // Resolves the tapped name in the music directory, then in the resource
    // directory; a name readable in neither is reported on standard output
    // and the list stays.
    void tableViewDidSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

private:
    static constexpr double slideSeconds = 0.4;

    // The full path of a listed name: the music directory's copy if it is
    // readable, else the resource directory's; nothing (and a line on
    // standard output) when neither is.
    static std::optional<std::string> resolve(const std::string& name);

    std::shared_ptr<platform::TableView> m_tableView;
    std::vector<std::shared_ptr<platform::TableViewCell>> m_fileArray;
    TTFilePickerDelegate* m_delegate { nullptr };
};
