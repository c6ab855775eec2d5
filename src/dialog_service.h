// The dialog service: the native save dialog, and the page's alert and confirm as native message
// boxes (which the grant does not allow).
#pragma once

#include <string>

#include "bridge.h"

namespace tessaline {

Service dialog_service();

/** Choose where the save dialog opens: the folder of the last file saved, else documents, else home (each only when
 *  it is a folder; home always). */
std::string save_dialog_folder(const std::string& last_saved, const char* documents, const char* home);

}  // namespace tessaline
