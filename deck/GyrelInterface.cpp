// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/GyrelInterface.h"

#include "controls/TTDeviationSlider.h"
#include "controls/TTRepeatButton.h"
#include "deck/GyrelAppDelegate.h"
#include "deck/GyrelLogoButton.h"
#include "deck/GyrelSpeedButtons.h"
#include "deck/GyrelStartButton.h"
#include "deck/GyrelViewController.h"
#include "motion/TTSpeedHandler.h"
#include "platform/screen/Color.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/Label.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/Window.h"

#include <string>
#include <utility>
#include <vector>

namespace {

std::shared_ptr<platform::Image> picture(const char* name)
{
    return platform::Image::named(name, "png");
}

std::shared_ptr<platform::ImageView> imageView(const char* name, platform::Rect frame)
{
    auto view = std::make_shared<platform::ImageView>(frame);
    view->setImage(picture(name));
    return view;
}

// The deck's surface, the platter's mat and rim and the tone arm's base look
// the same whatever turns: composed once into one picture, at the artwork's
// own two pixels per point, they cost one copy at each repaint instead of
// three blends. The base lies clear of the platter, so it may go beneath
// what turns there. The deck's surface hides everything behind it, so the
// picture is kept without alpha: Qt then copies it where it would blend.
std::shared_ptr<platform::ImageView> stillDeckSurface()
{
    platform::View surface(gyrel_layout::deckBackground);
    surface.addSubview(imageView("deck_background", gyrel_layout::deckBackground));
    surface.addSubview(imageView("platter_surface", gyrel_layout::platter));
    surface.addSubview(imageView("tonearm_base", gyrel_layout::tonearmBase));
    constexpr float pixelsPerPoint = 2;
    std::shared_ptr<platform::Image> composed = platform::renderViewToImage(surface, surface.bounds().size, pixelsPerPoint);
    auto view = std::make_shared<platform::ImageView>(gyrel_layout::deckBackground);
    view->setImage(platform::Image::withoutAlphaIfOpaque(std::move(composed)));
    return view;
}

std::shared_ptr<platform::TabBar> makeTabBar()
{
    struct Item {
        int tag;
        const char* title;
        const char* picture;
    };
    // In the order of their tags, top to bottom on the screen.
    const Item items[] = {
        { GyrelViewController::transferTab, "Wi-Fi", "tab_wifi" },
        { GyrelViewController::effectsTab, "effects", "tab_effects" },
        { GyrelViewController::recordsTab, "records", "tab_records" },
        { GyrelViewController::deckTab, "deck", "tab_deck" },
        { GyrelViewController::scratchTab, "scratch", "tab_scratch" },
    };
    auto tabBar = std::make_shared<platform::TabBar>(gyrel_layout::tabBar);
    std::vector<std::shared_ptr<platform::TabBarItem>> made;
    for (const Item& item : items)
        made.push_back(std::make_shared<platform::TabBarItem>(item.title, picture(item.picture), item.tag));
    tabBar->setItems(std::move(made));
    return tabBar;
}

std::shared_ptr<platform::Label> makeDeviationText()
{
    auto label = std::make_shared<platform::Label>(gyrel_layout::deviationText);
    label->setTextColor(platform::Color::white());
    label->setShadowColor(platform::Color::black());
    label->setFont(platform::Font::boldSystemFont(14));
    label->setTextAlignment(platform::TextAlignment::Center);
    return label;
}

}

GyrelInterface loadGyrelInterface(std::shared_ptr<TTSpeedHandler> speedHandler)
{
    GyrelInterface made;
    auto window = std::make_shared<platform::Window>();
    auto deck = std::make_shared<platform::View>(platform::Rect(0, 0, platform::Window::screenWidth, platform::Window::screenHeight));
    deck->setBackgroundColor(platform::Color::black());

    GyrelViewController::Outlets outlets;
    outlets.window = window.get();
    outlets.deckView = deck;
    outlets.speedHandler = speedHandler;
    outlets.turntableImage = imageView("platter", gyrel_layout::platter);
    outlets.vinylImage = imageView("lp_sized", gyrel_layout::record);
    outlets.pickupImage = imageView("tonearm", gyrel_layout::tonearm);
    // Over a record of some minutes the arm's tip creeps by a few hundredths
    // of a pixel a tick; a quarter of a pixel at a time looks the same and
    // spares repainting the arm and what lies beneath it at most ticks.
    constexpr float leastArmMove = 0.25f;
    outlets.pickupImage->setLeastShownMove(leastArmMove);

    outlets.deviationSlider = std::make_shared<TTDeviationSlider>(gyrel_layout::deviationSlider);
    outlets.deviationSlider->setImage(picture("slider_track"));
    outlets.deviationText = makeDeviationText();
    outlets.repeatButton = std::make_shared<TTRepeatButton>(gyrel_layout::repeatButton);
    outlets.tabBar = makeTabBar();

    auto startButton = std::make_shared<GyrelStartButton>(gyrel_layout::startButton);
    startButton->setControllerClass(speedHandler.get());
    startButton->setFilePickerButton(outlets.tabBar->itemWithTag(GyrelViewController::recordsTab));
    made.startButton = startButton;
    outlets.startButton = startButton;

    outlets.settingsButton = std::make_shared<GyrelLogoButton>(gyrel_layout::settingsButton);

    made.speedButtons = std::make_shared<GyrelSpeedButtons>(gyrel_layout::speedButtons);
    made.speedButtons->setControllerClass(speedHandler.get());
    outlets.speedButtons = made.speedButtons;

    // Bottom to top: the deck's surface with the platter and the tone arm's
    // base, the record on the platter, the tone arm over the record, the
    // controls, and the tab strip. Of the platter and the record only what
    // shows them turning turns (the platter's mark, the label); the rest of
    // each looks the same at every angle and lies still, the record's
    // surface over its turning label.
    deck->addSubview(stillDeckSurface());
    deck->addSubview(outlets.turntableImage);
    deck->addSubview(outlets.vinylImage);
    deck->addSubview(imageView("lp_surface", gyrel_layout::record));
    deck->addSubview(outlets.pickupImage);
    deck->addSubview(startButton);
    deck->addSubview(made.speedButtons);
    deck->addSubview(outlets.deviationSlider);
    deck->addSubview(outlets.deviationText);
    deck->addSubview(outlets.repeatButton);
    deck->addSubview(outlets.settingsButton);
    deck->addSubview(outlets.tabBar);

    std::shared_ptr<platform::TabBar> tabBar = outlets.tabBar;
    auto controller = std::make_shared<GyrelViewController>(std::move(outlets));
    tabBar->setDelegate(controller.get());
    made.appDelegate = std::make_shared<GyrelAppDelegate>();
    made.appDelegate->setWindow(std::move(window));
    made.appDelegate->setViewController(std::move(controller));
    return made;
}
