// The file-system service: six file operations within the file scope. Quick ones run on the main
// thread; reading, writing and renaming (which wait for the disk) run on worker threads.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <glib.h>

#include "bridge.h"

namespace tessaline {

Service file_service();

/** Create or replace the file with exactly these bytes, flushed to disk before it returns. */
bool write_file_durably(const std::string& path, std::span<const std::uint8_t> bytes, GError** error);

/** Rename over any file of the new name in one step, and flush the folders that changed. */
bool rename_durably(const std::string& from, const std::string& to, GError** error);

}  // namespace tessaline
