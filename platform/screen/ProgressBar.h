// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/View.h"

namespace platform {

// A horizontal bar filled from the left by the progress, 0 to 1.
class ProgressBar : public View {
public:
    explicit ProgressBar(Rect frame = {});

    float progress() const { return m_progress; }
    // Values outside 0 ... 1 are clamped.
    void setProgress(float progress);

    void drawContent(QPainter& painter) const override;

private:
    float m_progress { 0 };
};

}
