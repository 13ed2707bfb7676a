// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/TTSpeedButtons.h"

#include <memory>

namespace platform {
class Image;
class ImageView;
}

// The deck's 33 and 45 buttons as the interface shows them: the chosen one
// lit.
class GyrelSpeedButtons final : public TTSpeedButtons {
public:
    explicit GyrelSpeedButtons(platform::Rect frame);

    const std::shared_ptr<platform::ImageView>& pictureView() const { return m_pictureView; }

protected:
    void chosenSpeedDidChange() override;

private:
    std::shared_ptr<platform::Image> m_image33;
    std::shared_ptr<platform::Image> m_image45;
    std::shared_ptr<platform::ImageView> m_pictureView;
};
