// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Geometry.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/Touch.h"
#include "tests/audio/TemporaryDirectory.h"

#include <string>

namespace controls_test {

// A resource directory of the controls' pictures, each filled with a colour
// of its own so a test can tell which one a control shows. The directory is
// the resource directory while the object lives.
class TestPictures {
public:
    // With `drawn` false the directory stays empty: every picture is missing.
    explicit TestPictures(bool drawn = true);
    ~TestPictures();
    TestPictures(const TestPictures&) = delete;
    TestPictures& operator=(const TestPictures&) = delete;

    // The size each picture is drawn at, in points.
    static platform::Size sizeOf(const std::string& name);
    // Whether `view` shows the picture `name` of this directory.
    static bool shows(const platform::ImageView& view, const std::string& name);

private:
    fixtures::TemporaryDirectory m_music;
    fixtures::TemporaryDirectory m_resources;
};

// One finger on `view`, driven at locations in the view's own coordinates
// (through the frames and transforms of the view and its ancestors), handed
// straight to the view's touch handlers.
class Finger {
public:
    explicit Finger(platform::View& view) : m_view(view) { }

    void began(platform::Point location);
    void moved(platform::Point location);
    void ended(platform::Point location);
    void cancelled(platform::Point location);

private:
    platform::TouchSet at(platform::Point location, platform::Touch::Phase phase);

    platform::View& m_view;
    platform::Touch m_touch { {}, 0 };
    double m_time { 0 };
};

}
