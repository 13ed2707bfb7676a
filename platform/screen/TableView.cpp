// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/TableView.h"

#include "platform/screen/TextLayout.h"
#include "platform/screen/UprightSpace.h"
#include "platform/screen/QtConversions.h"
#include "platform/screen/WidgetStyle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A finger that moves further than this along the list drags it; less is
// still a tap.
constexpr float dragThreshold = 8;
constexpr float textInset = 15;
const Font cellFont = Font::systemFont(17);
constexpr float scrollIndicatorThickness = 3;

}

TableView::TableView(Rect frame)
    : View(frame)
{
    setBackgroundColor(WidgetStyle::background);
}

void TableView::setDataSource(TableViewDataSource* dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

// Asks for every row's cell up front, so drawing and hit-testing never call the data source. A
// change in its rows shows only after another reload. A negative count is taken as zero, as is a
// missing data source.
void TableView::reloadData()
{
    m_cells.clear();
    m_rowCount = m_dataSource ? std::max(0, m_dataSource->tableViewNumberOfRowsInSection(*this, 0)) : 0;
    for (int row = 0; row < m_rowCount; ++row)
        m_cells.push_back(m_dataSource->tableViewCellForRowAtIndexPath(*this, { 0, row }));
    // Row numbers may mean other rows after a reload, so highlight, selection and drag are
    // dropped.
    m_highlightedRow = -1;
    m_selectedRow = -1;
    m_dragging = false;
    // A shorter list pulls the offset back: ten rows of height 40 in a visible 300 allow at most
    // 100, so 250 becomes 100.
    m_offset = std::min(m_offset, maximumOffset());
    setNeedsDisplay();
}

float TableView::maximumOffset() const
{
    float visible = UprightSpace::of(bounds()).size().height;
    // Zero when the rows all fit, which pins such a list to its top.
    return std::max(0.f, static_cast<float>(m_rowCount) * rowHeight - visible);
}

// Selects without telling the delegate; a row out of range clears the selection. It scrolls only
// as far as needed to show the whole row. With rows 40 high, 300 visible and offset 0, row 9 ends
// at 400, so the offset becomes 100.
void TableView::selectRow(int row)
{
    m_selectedRow = row >= 0 && row < m_rowCount ? row : -1;
    setNeedsDisplay();
    if (m_selectedRow < 0)
        return;
    const float visible = UprightSpace::of(bounds()).size().height;
    const float top = static_cast<float>(m_selectedRow) * rowHeight;
    if (top < m_offset)
        setOffset(top);
    else if (top + rowHeight > m_offset + visible)
        setOffset(top + rowHeight - visible);
}

void TableView::setOffset(float offset)
{
    offset = std::clamp(offset, 0.f, maximumOffset());
    if (offset == m_offset)
        return;
    m_offset = offset;
    setNeedsDisplay();
}

int TableView::rowAt(Point point) const
{
    if (!bounds().contains(point))
        return -1;
    float v = UprightSpace::of(bounds()).fromView(point).y;
    // Floor rather than a bare cast, which would round -0.5 to row 0 instead of -1.
    int row = static_cast<int>(std::floor((v + m_offset) / rowHeight));
    // The blank space below the last row belongs to no row.
    return row >= 0 && row < m_rowCount ? row : -1;
}

// Follows the current offset and does not check the row, so the point of a row scrolled out of
// sight lies outside the bounds.
Point TableView::centerOfRow(int row) const
{
    UprightSpace upright = UprightSpace::of(bounds());
    float v = (static_cast<float>(row) + 0.5f) * rowHeight - m_offset;
    return upright.toView({ upright.size().width / 2, v });
}

void TableView::setHighlightedRow(int row)
{
    if (row == m_highlightedRow)
        return;
    m_highlightedRow = row;
    setNeedsDisplay();
}

void TableView::touchesBegan(const TouchSet& touches)
{
    const Touch* touch = touches.anyObject();
    if (!touch)
        return;
    Point location = touch->locationInView(this);
    m_touchStart = UprightSpace::of(bounds()).fromView(location).y;
    // Each move is measured from this pair, not from the previous move, so a drag past either end
    // builds up no error.
    m_offsetAtTouchStart = m_offset;
    m_dragging = false;
    setHighlightedRow(rowAt(location));
}

// Dragging down the screen pulls the rows down, towards the first one.
void TableView::touchesMoved(const TouchSet& touches)
{
    const Touch* touch = touches.anyObject();
    if (!touch)
        return;
    float moved = UprightSpace::of(bounds()).fromView(touch->locationInView(this)).y - m_touchStart;
    // Once passed, the threshold no longer counts: a finger that returns to its start is still
    // dragging and selects nothing on release.
    if (!m_dragging && std::abs(moved) > dragThreshold) {
        m_dragging = true;
        setHighlightedRow(-1);
        // Needed for the scroll indicator to appear even when the offset is already at its limit
        // and setOffset does nothing.
        setNeedsDisplay();
    }
    // With a starting offset of 100, moving 30 down gives 70.
    if (m_dragging)
        setOffset(m_offsetAtTouchStart - moved);
}

void TableView::touchesEnded(const TouchSet& touches)
{
    const Touch* touch = touches.anyObject();
    // Saved first, because the highlight is cleared before the release is judged.
    int pressed = m_highlightedRow;
    bool wasDragging = m_dragging;
    m_dragging = false;
    setHighlightedRow(-1);
    if (wasDragging) {
        // The scroll indicator goes away with the finger.
        setNeedsDisplay();
        return;
    }
    // The row is looked up with the present offset, so if the wheel has scrolled another row under
    // the finger, nothing is selected.
    if (!touch || pressed < 0 || rowAt(touch->locationInView(this)) != pressed)
        return;
    m_selectedRow = pressed;
    setNeedsDisplay();
    // The delegate may take the list off the screen and let go of it.
    std::shared_ptr<View> keepAlive = weak_from_this().lock();
    if (m_delegate)
        m_delegate->tableViewDidSelectRowAtIndexPath(*this, { 0, pressed });
}

void TableView::touchesCancelled(const TouchSet&)
{
    if (m_dragging)
        setNeedsDisplay();
    m_dragging = false;
    setHighlightedRow(-1);
}

// Ignored during a drag, whose next move would overwrite the offset anyway. A vertical turn
// returns true even when the list is already at its end.
bool TableView::scrollWheel(Size screenPoints)
{
    // The table reads upright on the screen: down the screen is down the list.
    if (m_dragging || screenPoints.height == 0)
        return false;
    setOffset(m_offset - screenPoints.height);
    return true;
}

void TableView::drawContent(QPainter& painter) const
{
    View::drawContent(painter);
    UprightSpace upright = UprightSpace::of(bounds());
    Size area = upright.size();
    painter.save();
    upright.applyTo(painter);
    // Rows cut by the top or bottom edge would otherwise paint outside the table.
    painter.setClipRect(QRectF(0, 0, area.width, area.height));

    // Rows, and below the last one the separators of empty rows, so that a
    // short or empty table still reads as a list.
    int first = static_cast<int>(std::floor(m_offset / rowHeight));
    // Ends at the bottom of the area, not at the last row. With offset 50 and rows 40 high it
    // starts at row 1, drawn from -10.
    for (int row = first;; ++row) {
        float top = static_cast<float>(row) * rowHeight - m_offset;
        if (top >= area.height)
            break;
        drawRow(painter, row, top, area.width);
    }
    float total = static_cast<float>(m_rowCount) * rowHeight;
    if (m_dragging && total > area.height) {
        // The indicator's share of the height matches the visible share of the rows, but is at
        // least 20. With 300 visible of 1200 it is 75 long, and at offset 450 it sits at 225 * 450
        // / 900 = 112.5. The check above keeps that divisor positive.
        float length = std::max(20.f, area.height * area.height / total);
        float position = (area.height - length) * (m_offset / (total - area.height));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(WidgetStyle::secondaryText));
        painter.drawRoundedRect(QRectF(area.width - scrollIndicatorThickness - 2, position, scrollIndicatorThickness, length),
                                scrollIndicatorThickness / 2, scrollIndicatorThickness / 2);
    }
    painter.restore();
}

void TableView::drawRow(QPainter& painter, int row, float top, float width) const
{
    if (row < m_rowCount) {
        if (row == m_highlightedRow || row == m_selectedRow)
            painter.fillRect(QRectF(0, top, width, rowHeight), toQColor(WidgetStyle::accentShade));
        // A null cell leaves its row without text but keeps the background and separator.
        if (const auto& cell = m_cells[static_cast<size_t>(row)]) {
            TextLayout text(cell->text(), cellFont, width - 2 * textInset, LineBreakMode::TruncateTail, 1);
            text.draw(painter, { textInset, top, width - 2 * textInset, rowHeight }, TextAlignment::Left,
                      WidgetStyle::text);
        }
    }
    // Drawn last and inside the row's own height, so the highlight does not cover it; rows past
    // the count get only this line.
    painter.fillRect(QRectF(textInset, top + rowHeight - 1, width - textInset, 1),
                     toQColor(WidgetStyle::separator));
}

}
