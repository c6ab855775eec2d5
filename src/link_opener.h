// The link-opener service: its page script hands links meant for a new window to the desktop's
// default handler (which the grant does not allow, so such clicks open nothing).
#pragma once

#include "bridge.h"

namespace tessaline {

Service link_opener_service();

}  // namespace tessaline
