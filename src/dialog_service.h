// The dialog service: the native save dialog, and the page's alert and confirm as native message
// boxes (which the grant does not allow).
#pragma once

#include <string>

#include "bridge.h"

namespace tessaline {

/** Make the dialog service: its page script and the save dialog command. */
Service dialog_service();

/** Choose the save dialog's folder: the last saved file's, else documents, else home; a missing one is passed over. */
std::string save_dialog_folder(const std::string& last_saved, const char* documents, const char* home);

}  // namespace tessaline
