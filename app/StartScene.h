#pragma once
// The scene a run opens with.
#include <string>

#include "app/CommandLine.h"

namespace game_app {

// The scene named on the command line; otherwise the default one, except that until the device has
// been measured a run begins with the short first-run performance test, which then hands over to the
// city. Reads the profile, so the settings store must be open.
std::string FirstScene(const Options& options);

}  // namespace game_app
