// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Alert.h"

// The owner of the transfer screen. It is also the delegate of the screen's
// network-error alert, whose dismissal takes the panel away.
class TTFileTransferDelegate : public platform::AlertDelegate {
public:
    // The screen was stopped (its Stop button, or the owner): the owner lets
    // go of it and shows the deck again. Sent at the end of every stop.
    virtual void stopFileTransfer() = 0;
};
