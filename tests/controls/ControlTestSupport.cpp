// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/controls/ControlTestSupport.h"

#include "platform/screen/services/Directories.h"
#include "platform/screen/Image.h"

#include <QColor>
#include <QImage>

#include <map>

namespace controls_test {

namespace {

// Gives control tests known pictures and a finger to touch with. One table of names, sizes and
// colours serves both for writing the picture files and for recognising them later, so the two
// cannot drift apart. TestPictures must exist before a control loads its pictures, because it
// redirects the directories they come from. Finger keeps a single touch and updates it with every
// event.
struct Picture {
    platform::Size size;
    QRgb colour;
};

// Small enough (under 2^17 pixels) that Qt converts them on the calling
// thread rather than in its pool, which ThreadSanitizer cannot see into.
const std::map<std::string, Picture>& pictures()
{
    // The colours must stay distinct, since a picture is recognised by colour alone. The largest,
    // 240 x 160, has 38400 pixels.
    static const std::map<std::string, Picture> all {
        { "tovane_knob", { { 30, 30 }, qRgb(200, 0, 0) } },
        { "repeat_on", { { 40, 24 }, qRgb(0, 200, 0) } },
        { "repeat_off", { { 40, 24 }, qRgb(0, 0, 200) } },
        { "knob_background", { { 64, 64 }, qRgb(200, 200, 0) } },
        { "knob_meter", { { 64, 64 }, qRgb(0, 200, 200) } },
        { "effectsview", { { 240, 160 }, qRgb(200, 0, 200) } },
        { "effects_on", { { 32, 32 }, qRgb(250, 120, 0) } },
        { "effects_off", { { 32, 32 }, qRgb(120, 0, 250) } },
        { "scratchview", { { 240, 160 }, qRgb(90, 90, 90) } },
        { "scratchview_running", { { 63, 38 }, qRgb(250, 40, 40) } },
    };
    return all;
}

}

TestPictures::TestPictures(bool drawn)
{
    if (drawn) {
        for (const auto& [name, picture] : pictures()) {
            QImage image(static_cast<int>(picture.size.width), static_cast<int>(picture.size.height), QImage::Format_ARGB32);
            image.fill(picture.colour);
            image.save(QString::fromStdString(m_resources.file(name + ".png").string()));
        }
    }
    platform::overrideDirectories(m_music.path().string(), m_resources.path().string());
}

// Runs before the members are destroyed, so the directories point elsewhere by the time the
// temporary ones go. It sets the fixed test directory, not the previous one: when objects are
// nested, the end of the inner one also ends the outer one's redirection.
TestPictures::~TestPictures()
{
    platform::overrideDirectories("", SOLMIRA_TEST_RESOURCE_DIR);
}

platform::Size TestPictures::sizeOf(const std::string& name)
{
    return pictures().at(name).size;
}

bool TestPictures::shows(const platform::ImageView& view, const std::string& name)
{
    const std::shared_ptr<platform::Image>& image = view.image();
    // A view without an image gives false before the name is looked up; otherwise an unknown name
    // throws from at(). One pixel is enough, as each picture is a single colour.
    return image && image->pixels().pixel(0, 0) == pictures().at(name).colour;
}

void Finger::began(platform::Point location)
{
    m_view.touchesBegan(at(location, platform::Touch::Phase::Began));
}

void Finger::moved(platform::Point location)
{
    m_view.touchesMoved(at(location, platform::Touch::Phase::Moved));
}

void Finger::ended(platform::Point location)
{
    m_view.touchesEnded(at(location, platform::Touch::Phase::Ended));
}

void Finger::cancelled(platform::Point location)
{
    m_view.touchesCancelled(at(location, platform::Touch::Phase::Cancelled));
}

platform::TouchSet Finger::at(platform::Point location, platform::Touch::Phase phase)
{
    // Time moves on 10 ms per event, so successive events never carry the same time.
    m_time += 0.01;
    m_touch.update(m_view.convertPointToView(location, nullptr), m_time, phase);
    // The set points at the member, so a whole gesture is seen as the same touch.
    return platform::TouchSet(&m_touch);
}

}
