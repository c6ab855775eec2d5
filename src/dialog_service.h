// The dialog service: the native save dialog, and the page's alert and confirm as native message
// boxes (which the grant does not allow).
#pragma once

#include "bridge.h"

namespace tessaline {

Service dialog_service();

}  // namespace tessaline
