// The file-system service: six file operations within the file scope. Asking whether a path exists
// runs on the main thread; the others wait for the disk and run on worker threads. Every change
// reaches the disk, its folder included, before the page hears that it is done.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <glib.h>

#include "bridge.h"

namespace tessaline {

Service file_service();

/**
 * Create or replace the file with exactly these bytes: written beside it under a name of its own,
 * flushed, renamed over it and its folder flushed, so that a kill or a power cut at any moment
 * leaves either the old file or the new one whole.
 */
bool write_file_durably(const std::string& path, std::span<const std::uint8_t> bytes, GError** error);

/** Make the folder, and its missing parents when asked, flushing the folder that each new one is made in. */
bool make_folder_durably(const std::string& path, bool with_parents, GError** error);

/** Remove the file and flush its folder, so that it cannot come back after a power cut. */
bool remove_durably(const std::string& path, GError** error);

/** Rename over any file of the new name in one step, and flush the folders that changed. */
bool rename_durably(const std::string& from, const std::string& to, GError** error);

}  // namespace tessaline
