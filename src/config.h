// The program's built-in context: its configuration, product information, window icon, permission
// grant and embedded page. All of it is constant data compiled in by the build.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets.h"
#include "grant.h"

namespace tessaline {

struct WindowConfig {
  std::string label;
  std::string url;  // a path within the page scheme
  std::string title;
  double width;
  double height;
  double min_width;
  double min_height;
  bool center;
};

struct SecuritySettings {
  std::string csp;  // the configured policy; the page server adds the script hashes
};

struct HostConfiguration {
  std::string product_name;
  std::string version;
  std::string identifier;  // reverse-domain name; also names the application-data folder
  std::vector<WindowConfig> windows;
  SecuritySettings security;
};

struct Version {
  unsigned major;
  unsigned minor;
  unsigned patch;
};

struct ProductInfo {
  std::string name;
  Version version;
  std::string authors;
  std::string description;
  std::string package_name;
};

/** 32 × 32 pixels, RGBA, rows from the top. */
struct WindowIcon {
  int width;
  int height;
  std::span<const std::uint8_t> rgba;
};

struct Context {
  HostConfiguration config;
  ProductInfo product;
  WindowIcon icon;
  PermissionGrant grant;
  std::unique_ptr<AssetTable> assets;
};

/** Describe the embedded page's table (generated). */
AssetDescriptor embedded_assets();

/** Build the whole context from the compiled-in constants (generated). */
Context generated_context(const AssetDescriptor& descriptor);

/** Name the per-user application-data folder: the desktop's data directory joined with the identifier. */
std::string app_data_folder(const HostConfiguration& config);

}  // namespace tessaline
