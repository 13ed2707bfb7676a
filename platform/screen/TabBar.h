// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Image.h"
#include "platform/screen/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class TabBar;

// One item of a tab bar: a tag that tells it apart, a picture and a short title.
class TabBarItem {
public:
    TabBarItem(std::string title, std::shared_ptr<Image> image, int tag)
        : m_title(std::move(title)), m_image(std::move(image)), m_tag(tag) { }

    int tag() const { return m_tag; }
    const std::string& title() const { return m_title; }
    const std::shared_ptr<Image>& image() const { return m_image; }
    bool isEnabled() const { return m_enabled; }
    // A disabled item is drawn dimmed and cannot be picked.
    void setEnabled(bool enabled);

private:
    friend class TabBar;
    std::string m_title;
    std::shared_ptr<Image> m_image;
    int m_tag { 0 };
    bool m_enabled { true };
    TabBar* m_bar { nullptr };
};

class TabBarDelegate {
public:
    virtual ~TabBarDelegate() = default;
    // The user picked `item`, even the one already selected (not told of
    // selections the program makes).
    virtual void tabBarDidSelectItem(TabBar& tabBar, TabBarItem& item) = 0;
};

// A strip of items side by side along its longer side. Each item's picture
// and title are drawn upright on the landscape screen, and the items follow
// each other as a person reads it there: top to bottom on a bar standing
// upright on the screen (the portrait x axis, from high x to low x), left to
// right on a lying one.
class TabBar : public View {
public:
    explicit TabBar(Rect frame = {});
    ~TabBar() override;

    void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return m_items; }
    TabBarItem* selectedItem() const { return m_selected; }
    // Selects by the program: shows `item` selected, tells nobody. An item
    // that is not one of the bar's selects nothing.
    void setSelectedItem(TabBarItem* item);
    void setDelegate(TabBarDelegate* delegate) { m_delegate = delegate; }
    // What the user's pick of `item` does, however it was picked: an enabled
    // item is selected and the delegate told; a disabled one does nothing.
    void pickItem(TabBarItem& item);

    // The item at `point` in the bar's coordinates, or null.
    TabBarItem* itemAt(Point point) const;
    // The first item tagged `tag`, or null.
    TabBarItem* itemWithTag(int tag) const;
    // Where the item is drawn, in the bar's coordinates.
    Rect frameOfItem(const TabBarItem& item) const;

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet&) override { }
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;
    void drawContent(QPainter& painter) const override;

private:
    friend class TabBarItem;
    // The item's slot in upright coordinates.
    Rect uprightFrameOfItem(size_t index) const;
    void drawItem(QPainter& painter, const TabBarItem& item, Rect slot) const;
    void setPressed(TabBarItem* item);

    std::vector<std::shared_ptr<TabBarItem>> m_items;
    TabBarItem* m_selected { nullptr };
    TabBarItem* m_pressed { nullptr };
    TabBarDelegate* m_delegate { nullptr };
};

}
