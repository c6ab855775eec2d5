/*
 * Builds a path only; nothing here checks that the folder exists or creates it.
 */
#include "config.h"

#include <glib.h>

namespace tessaline {

std::string app_data_folder(const HostConfiguration& config) {
  g_autofree char* folder = g_build_filename(g_get_user_data_dir(), config.identifier.c_str(), nullptr);
  return folder;
}

}  // namespace tessaline
