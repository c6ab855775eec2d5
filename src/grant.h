// What the page may ask of the host: which operations, from which window and page, and which
// paths the file operations may touch.
#pragma once

#include <glib.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

/** One permission for one operation. */
struct Grant {
  std::string window;    // the label of the window it applies to
  bool local_page_only;  // valid only for the page served from the host's own page scheme
};

struct PermissionGrant {
  std::map<std::string, std::vector<Grant>, std::less<>> allowed;  // operation name → its grants
  std::vector<std::string> file_scope;  // "$APPDATA" (the folder) and "$APPDATA/**" (below it)
};

/** Tell why a call may not run: the refusal message, or nothing when a grant allows it. */
std::optional<std::string> refuse_call(const PermissionGrant& grant, std::string_view command, std::string_view window,
                                       bool from_local_page);

/** Write the text for a message, each NUL character as \0, so that nothing after it is lost. */
std::string printable(std::string_view text);

GQuark host_error_quark();
#define TESSALINE_HOST_ERROR (tessaline::host_error_quark())

/** The paths the file operations may touch; the save dialog adds paths while the program runs. */
class FileScope {
 public:
  FileScope(std::string app_data, std::span<const std::string> patterns);

  /**
   * Make the page's path absolute and check it, following symbolic links; on refusal sets error
   * and yields nothing.
   */
  std::optional<std::string> resolve(std::string_view path, bool in_app_data, GError** error) const;

  /** Allow exactly this absolute path for every file operation, for the rest of the process. */
  void allow(const std::string& path);

 private:
  bool allows(const std::string& path) const;

  std::string app_data_;
  std::vector<std::string> roots_;  // everything below each of these, once links are followed
  mutable std::mutex lock_;         // guards exact_, which the save dialog extends
  std::vector<std::string> exact_;
};

}  // namespace tessaline
