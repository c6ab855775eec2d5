#include "grant.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace tessaline {

G_DEFINE_QUARK(tessaline - host - error - quark, host_error)

std::optional<std::string> refuse_call(const PermissionGrant& grant, std::string_view command, std::string_view window,
                                       bool from_local_page) {
  const auto found = grant.allowed.find(command);
  if (found != grant.allowed.end()) {
    for (const auto& each : found->second)
      if (each.window == window && (from_local_page || !each.local_page_only)) return std::nullopt;
  }
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char each : text) {
    if (each == '\0')
      shown += "\\0";
    else
      shown += each;
  }
  return shown;
}

namespace {

constexpr std::string_view app_data_variable = "$APPDATA";
constexpr std::string_view below_suffix = "/**";

std::string canonical(const std::string& path, const char* relative_to) {
  g_autofree char* absolute = g_canonicalize_filename(path.c_str(), relative_to);
  return absolute;
}

bool has_parent_component(std::string_view path) {
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// The path with every symbolic link followed: the real path of its deepest existing part, then
// the rest as written. Nothing when a part exists but cannot be followed (a dangling or looping
// link, a folder that may not be read).
std::optional<std::string> real_path(const std::string& absolute) {
  std::string head = absolute;
  std::string tail;
  for (;;) {
    if (char* real = realpath(head.c_str(), nullptr)) {
      std::string resolved = real;
      std::free(real);
      return resolved == "/" && !tail.empty() ? tail : resolved + tail;
    }
    struct stat info;
    if ((errno != ENOENT && errno != ENOTDIR) || lstat(head.c_str(), &info) == 0) return std::nullopt;
    const std::size_t slash = head.rfind('/');
    if (slash == std::string::npos || head == "/") return std::nullopt;
    tail = head.substr(slash) + tail;
    head = slash == 0 ? "/" : head.substr(0, slash);
  }
}

}  // namespace

FileScope::FileScope(std::string app_data, std::span<const std::string> patterns)
    : app_data_(canonical(app_data, nullptr)) {
  for (std::string pattern : patterns) {
    if (pattern.starts_with(app_data_variable)) pattern.replace(0, app_data_variable.size(), app_data_);
    if (pattern.ends_with(below_suffix))
      roots_.push_back(canonical(pattern.substr(0, pattern.size() - below_suffix.size()), nullptr));
    else
      exact_.push_back(canonical(pattern, nullptr));
  }
}

std::optional<std::string> FileScope::resolve(std::string_view path, bool in_app_data, GError** error) const {
  // A NUL would end the path early and name another file.
  if (path.find('\0') != std::string_view::npos) {
    g_set_error_literal(error, TESSALINE_HOST_ERROR, 0, ("forbidden path: " + printable(path)).c_str());
    return std::nullopt;
  }
  if (has_parent_component(path)) {
    g_set_error_literal(error, TESSALINE_HOST_ERROR, 0,
                        "cannot traverse directory, rewrite the path without the use of `../`");
    return std::nullopt;
  }
  // An absolute path stays as it is even with a base directory.
  std::string absolute = canonical(std::string(path), in_app_data ? app_data_.c_str() : nullptr);
  if (!allows(absolute)) {
    g_set_error(error, TESSALINE_HOST_ERROR, 0, "forbidden path: %s", absolute.c_str());
    return std::nullopt;
  }
  return absolute;
}

void FileScope::allow(const std::string& path) {
  std::lock_guard guard(lock_);
  exact_.push_back(canonical(path, nullptr));
}

bool FileScope::allows(const std::string& path) const {
  {
    std::lock_guard guard(lock_);
    if (std::ranges::find(exact_, path) != exact_.end()) return true;
  }
  // A link inside a root must not lead outside it: compare where both really are.
  const auto real = real_path(path);
  if (!real) return false;
  for (const auto& root : roots_) {
    const auto real_root = real_path(root);
    if (real_root && real->starts_with(*real_root == "/" ? "/" : *real_root + "/")) return true;
  }
  return false;
}

}  // namespace tessaline
