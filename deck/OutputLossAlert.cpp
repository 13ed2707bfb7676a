// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/OutputLossAlert.h"

#include "platform/audio/AudioOutput.h"
#include "platform/screen/Alert.h"
#include "platform/screen/services/MainThread.h"

#include <memory>
#include <string>

// Registers a callback for a lost output device that shows an alert from the main thread.
void alertWhenTheOutputIsLost()
{
    platform::AudioOutput::whenDeviceLost([](const std::string& output) {
        // The name is captured by copy, as the reference may no longer be valid when the main
        // thread runs this.
        platform::performOnMainThread([output] {
            // The window holds the alert while it is shown.
            std::make_shared<platform::Alert>(
                "Sound output lost", "Solmira lost " + output + " and plays on without sound.", nullptr, "OK")
                ->show();
        });
    });
}
