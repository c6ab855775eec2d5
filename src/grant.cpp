#include "grant.h"

#include <algorithm>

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
  for (const auto& root : roots_)
    if (path.starts_with(root + "/")) return true;
  std::lock_guard guard(lock_);
  return std::ranges::find(exact_, path) != exact_.end();
}

}  // namespace tessaline
