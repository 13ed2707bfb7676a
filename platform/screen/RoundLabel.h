// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Label.h"

#include <string>
#include <vector>

namespace platform {

// A label whose text is set inside the circle its bounds enclose, as on a
// record's round label: lines break between words only, each as wide as the
// circle is at its height, the whole block centred. Text that fits at none
// of a few smaller sizes is shortened with "…" (a word too long for any line
// too). The label's font is the largest size tried; its line count the most
// lines used.
class RoundLabel : public Label {
public:
    using Label::Label;

    // What is drawn, line by line, and at which size (for tests).
    std::vector<std::string> displayedLines() const;
    float displayedPointSize() const;

    void drawContent(QPainter& painter) const override;

private:
    struct Layout;
    Layout layout() const;
};

}
