// The host's start routine.
#pragma once

#include "app.h"

namespace tessaline {

/** Start Tessaline: build the context, the services and the window, then run until the window closes. */
[[noreturn]] void run();

/** Start as run does, optionally letting WebKitWebDriver drive the window (test builds only). */
[[noreturn]] void start(Automation automation);

}  // namespace tessaline
