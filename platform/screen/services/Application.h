// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

namespace platform {

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() = 0;
};

// The application loop: makes the Qt application from the arguments, calls
// `loadInterface` (the main interface description: it makes the delegate, the
// window and the controllers), tells the delegate that launching finished and
// runs the main loop until the last window closes. Returns the loop's result.
int applicationMain(int argc, char** argv,
                    const std::function<std::shared_ptr<ApplicationDelegate>()>& loadInterface);

// Runs the main loop for `seconds` (timers, queued requests, animations,
// painting), then returns. For tests and tools.
void runMainLoopFor(double seconds);

}
