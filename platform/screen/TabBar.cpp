// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/TabBar.h"

#include "platform/screen/TextLayout.h"
#include "platform/screen/UprightSpace.h"
#include "platform/screen/QtConversions.h"
#include "platform/screen/WidgetStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform {

namespace {

// Lays out, draws and hit-tests a strip of items, and turns a press and release on one item into a
// pick. Slots are computed in the upright space that drawing also uses, so what is drawn and what
// is hit agree. A touch down marks the pressed item; lifting on that item goes through pickItem,
// which selects it and then tells the delegate. The bar shares ownership of its items, while
// selection and press are plain pointers into that list, and each item points back at its bar to
// ask for redraws.
const Font titleFont = Font::boldSystemFont(10);
constexpr float titleHeight = 14;
constexpr float itemPadding = 4;
constexpr float largestPicture = 30;
constexpr float unselectedAlpha = 0.6f;

}

void TabBarItem::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Only the drawing changes here: a selected item stays selected. An item disabled while
    // pressed is still refused on release, because pickItem checks again.
    m_enabled = enabled;
    if (m_bar)
        m_bar->setNeedsDisplay();
}

TabBar::TabBar(Rect frame)
    : View(frame)
{
    setBackgroundColor(WidgetStyle::background);
}

TabBar::~TabBar()
{
    // Items may outlive the bar in their other owners' hands.
    for (const auto& item : m_items)
        item->m_bar = nullptr;
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items)
{
    // The old items must let go before the new ones are attached: an item in both lists would
    // otherwise end up without its bar.
    for (const auto& item : m_items)
        item->m_bar = nullptr;
    m_items = std::move(items);
    for (const auto& item : m_items)
        item->m_bar = this;
    // Compares addresses only, since an item dropped by the new list may already be destroyed when
    // this runs.
    auto kept = [this](TabBarItem* item) {
        return std::any_of(m_items.begin(), m_items.end(), [item](const auto& own) { return own.get() == item; });
    };
    if (!kept(m_selected))
        m_selected = nullptr;
    if (!kept(m_pressed))
        m_pressed = nullptr;
    setNeedsDisplay();
}

void TabBar::setSelectedItem(TabBarItem* item)
{
    // Null passes this check and clears the selection.
    if (item && item->m_bar != this)
        return;
    if (item == m_selected)
        return;
    m_selected = item;
    setNeedsDisplay();
}

// The index must be that of an existing item, which also keeps the count from being zero. Three
// items on an upright area of 60 by 300 get slots 100 high, the second starting at y = 100. A
// square area counts as lying.
Rect TabBar::uprightFrameOfItem(size_t index) const
{
    Size area = UprightSpace::of(bounds()).size();
    float count = static_cast<float>(m_items.size());
    float position = static_cast<float>(index);
    if (area.height > area.width) {
        float length = area.height / count;
        return { 0, position * length, area.width, length };
    }
    float length = area.width / count;
    return { position * length, 0, length, area.height };
}

Rect TabBar::frameOfItem(const TabBarItem& item) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == &item)
            return UprightSpace::of(bounds()).toView(uprightFrameOfItem(i));
    }
    // An item that is not in this bar gets a default rectangle.
    return {};
}

TabBarItem* TabBar::itemAt(Point point) const
{
    if (!bounds().contains(point))
        return nullptr;
    Point upright = UprightSpace::of(bounds()).fromView(point);
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (uprightFrameOfItem(i).contains(upright))
            return m_items[i].get();
    }
    return nullptr;
}

TabBarItem* TabBar::itemWithTag(int tag) const
{
    for (const auto& item : m_items) {
        if (item->tag() == tag)
            return item.get();
    }
    return nullptr;
}

void TabBar::setPressed(TabBarItem* item)
{
    if (item == m_pressed)
        return;
    m_pressed = item;
    setNeedsDisplay();
}

void TabBar::touchesBegan(const TouchSet& touches)
{
    const Touch* touch = touches.anyObject();
    TabBarItem* item = touch ? itemAt(touch->locationInView(this)) : nullptr;
    // A touch that lands on a disabled item clears the press, so lifting it picks nothing.
    setPressed(item && item->isEnabled() ? item : nullptr);
}

// A pick is a touch that goes down and comes up on the same enabled item.
void TabBar::touchesEnded(const TouchSet& touches)
{
    // Read before the press is cleared; the highlight then goes away whether or not the release
    // leads to a pick.
    TabBarItem* pressed = m_pressed;
    setPressed(nullptr);
    const Touch* touch = touches.anyObject();
    if (!pressed || !touch || itemAt(touch->locationInView(this)) != pressed)
        return;
    pickItem(*pressed);
}

void TabBar::pickItem(TabBarItem& picked)
{
    if (picked.m_bar != this || !picked.isEnabled())
        return;
    // Selected before the delegate is told, so that it finds the new selection in place. Picking
    // the item already selected changes nothing here but still reaches the delegate.
    setSelectedItem(&picked);
    // The delegate switches screens and may drop views; the item and the bar
    // stay alive for the call.
    std::shared_ptr<View> keepBar = weak_from_this().lock();
    // A second owner taken from the list, so the item outlives a setItems call made by the
    // delegate.
    std::shared_ptr<TabBarItem> keepItem;
    for (const auto& item : m_items) {
        if (item.get() == &picked)
            keepItem = item;
    }
    if (m_delegate && keepItem)
        m_delegate->tabBarDidSelectItem(*this, *keepItem);
}

void TabBar::touchesCancelled(const TouchSet&)
{
    setPressed(nullptr);
}

void TabBar::drawContent(QPainter& painter) const
{
    View::drawContent(painter);
    UprightSpace upright = UprightSpace::of(bounds());
    Size area = upright.size();
    painter.save();
    upright.applyTo(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The edge that faces the screen's content.
    painter.setPen(QPen(toQColor(WidgetStyle::separator), 1));
    // The half-unit shift keeps the one-unit line wholly inside the bar: along the right edge of a
    // standing bar, along the top of a lying one.
    if (area.height > area.width)
        painter.drawLine(QPointF(area.width - 0.5, 0), QPointF(area.width - 0.5, area.height));
    else
        painter.drawLine(QPointF(0, 0.5), QPointF(area.width, 0.5));
    for (size_t i = 0; i < m_items.size(); ++i)
        drawItem(painter, *m_items[i], uprightFrameOfItem(i));
    painter.restore();
}

// Draws one item in its upright slot: the picture above, the title below.
void TabBar::drawItem(QPainter& painter, const TabBarItem& item, Rect slot) const
{
    const bool selected = &item == m_selected;
    const bool pressed = &item == m_pressed;
    painter.save();
    const QRectF box(slot.x() + 2, slot.y() + 2, slot.width() - 4, slot.height() - 4);
    if (selected || pressed) {
        QPainterPath shape;
        shape.addRoundedRect(box, 6, 6);
        painter.fillPath(shape, toQColor(selected ? WidgetStyle::accentShade : WidgetStyle::surface));
    }
    // Being disabled wins over being selected. The shape behind the item is already filled by now,
    // so only the picture and title are dimmed.
    float alpha = !item.isEnabled() ? WidgetStyle::disabledAlpha : selected ? 1 : unselectedAlpha;
    // Multiplied, not set, so that a fade already on the painter is kept: 0.5 with an unselected
    // item gives 0.3.
    painter.setOpacity(painter.opacity() * alpha);

    const bool hasTitle = !item.title().empty();
    const float titleSpace = hasTitle ? titleHeight : 0;
    if (const auto& image = item.image()) {
        // For a titled item in a slot 60 by 50 this is min(30, 52, 28) = 28. A picture of 56 by 28
        // is then scaled by 0.5 to 28 by 14; a small one is scaled up.
        float room = std::min({ largestPicture, slot.width() - 2 * itemPadding,
                                slot.height() - titleSpace - 2 * itemPadding });
        Size picture = image->size();
        // A picture with an empty side gets scale 0, avoiding a division by zero.
        float fit = picture.width > 0 && picture.height > 0
                ? std::min(room / picture.width, room / picture.height) : 0;
        QSizeF drawn(picture.width * fit, picture.height * fit);
        QPointF centre(slot.center().x, slot.y() + (slot.height() - titleSpace) / 2);
        painter.drawImage(QRectF(centre - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), image->pixels());
    }
    if (hasTitle) {
        // Without a picture the title has the whole slot.
        Rect titleArea = item.image() ? Rect(slot.x(), slot.maxY() - titleHeight - itemPadding, slot.width(), titleHeight)
                                      : slot;
        TextLayout title(item.title(), titleFont, slot.width() - 2, LineBreakMode::TruncateTail, 1);
        title.draw(painter, titleArea, TextAlignment::Center, selected ? WidgetStyle::accent : WidgetStyle::text);
    }
    painter.restore();
}

}
