// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class TableView;

struct IndexPath {
    int section { 0 };
    int row { 0 };
    bool operator==(const IndexPath&) const = default;
};

// One row's content.
class TableViewCell {
public:
    TableViewCell() = default;
    const std::string& text() const { return m_text; }
    void setText(const std::string& text) { m_text = text; }

private:
    std::string m_text;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int tableViewNumberOfRowsInSection(TableView& tableView, int section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView, IndexPath indexPath) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableViewDidSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) = 0;
};

// A plain one-section list of rows that scrolls by dragging. It reads upright
// on the landscape screen: its rows run top to bottom as a person sees them,
// across the view's portrait x axis (from high x to low x), their text
// upright. A tap (touch down and up without a drag) selects the row under it
// and tells the delegate. An empty table shows an empty list.
class TableView : public View {
public:
    static constexpr float rowHeight = 44;

    explicit TableView(Rect frame = {});

    void setDataSource(TableViewDataSource* dataSource);
    void setDelegate(TableViewDelegate* delegate) { m_delegate = delegate; }
    // Asks the data source again: the row count and every row's cell, which
    // the table keeps and draws until the next reload.
    void reloadData();
    int numberOfRows() const { return m_rowCount; }

    // The row under `point` in the view's coordinates, or -1.
    int rowAt(Point point) const;
    // The centre of a row as the screen shows it now, in the view's coordinates.
    Point centerOfRow(int row) const;
    // How far the rows are scrolled, in points: 0 shows the first row at the
    // top, and the last row never scrolls above the bottom edge.
    float contentOffset() const { return m_offset; }
    // The row last tapped, or -1 (cleared by reloadData).
    int selectedRow() const { return m_selectedRow; }
    // Shows `row` selected, scrolled into view, without telling the
    // delegate: the program's own pick (-1 for none).
    void selectRow(int row);

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;
    // The rows follow the wheel or touchpad as they follow a dragging finger.
    bool scrollWheel(Size screenPoints) override;
    void drawContent(QPainter& painter) const override;

private:
    float maximumOffset() const;
    void setOffset(float offset);
    void setHighlightedRow(int row);
    void drawRow(QPainter& painter, int row, float top, float width) const;

    TableViewDataSource* m_dataSource { nullptr };
    TableViewDelegate* m_delegate { nullptr };
    int m_rowCount { 0 };
    std::vector<std::shared_ptr<TableViewCell>> m_cells;
    float m_offset { 0 };
    float m_touchStart { 0 };
    float m_offsetAtTouchStart { 0 };
    bool m_dragging { false };
    int m_highlightedRow { -1 };
    int m_selectedRow { -1 };
};

}
