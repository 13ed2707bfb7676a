// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/TTStartButton.h"

#include <memory>

namespace platform {
class Image;
class ImageView;
}

// The deck's start/stop button as the interface shows it: the start button
// with a picture that lights up while the motor runs.
class GyrelStartButton final : public TTStartButton {
public:
    explicit GyrelStartButton(platform::Rect frame);

    const std::shared_ptr<platform::ImageView>& pictureView() const { return m_pictureView; }

protected:
    void stateDidChange() override;

private:

    std::shared_ptr<platform::Image> m_offImage;
    std::shared_ptr<platform::Image> m_onImage;
    std::shared_ptr<platform::ImageView> m_pictureView;
};
