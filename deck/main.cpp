#include "deck/GyrelAppDelegate.h"
#include "deck/GyrelInterface.h"
#include "motion/TTSpeedHandler.h"
#include "platform/Application.h"

int main(int argc, char** argv)
{
    // The platform's loop loads the interface description (which makes the
    // one speed handler and starts its motion thread) and runs until the
    // window closes.
    return platform::applicationMain(argc, argv, []() -> std::shared_ptr<platform::ApplicationDelegate> {
        return loadGyrelInterface(TTSpeedHandler::create()).appDelegate;
    });
}
