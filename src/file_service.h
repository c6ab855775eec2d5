// The file-system service: file operations within the file scope, with a write and a rename of
// several files in one call. Asking whether a path exists runs on the main thread; the others wait
// for the disk and run on worker threads. Every change reaches the disk, its folder included,
// before the page hears that it is done.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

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

/** One file of a write of several: where, and exactly which bytes. */
struct FileBytes {
  std::string path;
  std::span<const std::uint8_t> bytes;
};

/**
 * Write every file as write_file_durably does one, but each step for all files before the next:
 * all written, all flushed, all renamed, then each folder flushed once. The disk then waits a few
 * times for the whole set instead of twice for each file. A failure leaves each file old or new, whole.
 */
bool write_files_durably(std::span<const FileBytes> files, GError** error);

/** Make the folder, and its missing parents when asked, flushing the folder that each new one is made in. */
bool make_folder_durably(const std::string& path, bool with_parents, GError** error);

/** Remove the file and flush its folder, so that it cannot come back after a power cut. */
bool remove_durably(const std::string& path, GError** error);

/** Rename over any file of the new name in one step, and flush the folders that changed. */
bool rename_durably(const std::string& from, const std::string& to, GError** error);

/** Rename each pair in order as rename_durably does, then flush each folder that changed once. */
bool rename_all_durably(std::span<const std::pair<std::string, std::string>> renames, GError** error);

}  // namespace tessaline
