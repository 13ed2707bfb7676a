#pragma once

#include "platform/View.h"

#include <memory>
#include <string>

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
// across the view's portrait x axis. A tap (touch down and up without a drag)
// selects the row under it and tells the delegate.
class TableView : public View {
public:
    static constexpr float rowHeight = 44;

    explicit TableView(Rect frame = {});

    void setDataSource(TableViewDataSource* dataSource);
    void setDelegate(TableViewDelegate* delegate) { m_delegate = delegate; }
    // Asks the data source again.
    void reloadData();
    int numberOfRows() const { return m_rowCount; }

    // The row under `point` in the view's coordinates, or -1.
    int rowAt(Point point) const;
    // The centre of a row as the screen shows it now, in the view's coordinates.
    Point centerOfRow(int row) const;
    float contentOffset() const { return m_offset; }

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;
    void drawContent(QPainter& painter) const override;

private:
    TableViewDataSource* m_dataSource { nullptr };
    TableViewDelegate* m_delegate { nullptr };
    int m_rowCount { 0 };
    float m_offset { 0 };
    float m_touchStart { 0 };
    float m_offsetAtTouchStart { 0 };
    bool m_dragging { false };
    int m_highlightedRow { -1 };
};

}
