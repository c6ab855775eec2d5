// Serves the embedded page to the web view over the host's own URI scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets.h"

namespace tessaline {

inline constexpr std::string_view page_scheme = "tessaline";
inline constexpr std::string_view page_origin = "tessaline://localhost";

/** Tell whether an address lies within the page's own origin. */
bool is_page_address(std::string_view uri);

/** Turn a requested address into the path to look up ("index.html" for the bare origin). */
std::string request_path(std::string_view uri);

struct ServedAsset {
  std::string key;
  std::vector<std::uint8_t> body;
};

/** Find what answers a path: the path, path.html, path/index.html, else the page document. */
std::optional<ServedAsset> find_asset(const AssetTable& assets, std::string_view path);

/** Name the content type of a body, from its first bytes where they tell, else from the path's extension. */
std::string_view content_type(std::string_view path, std::span<const std::uint8_t> body);

/** Write the page's security policy: the configured one with the script hashes added to script-src. */
std::string page_policy(std::string_view configured, std::span<const std::string> script_hashes);

struct PageServer {
  const AssetTable& assets;
  std::string csp;
};

/** Answer one request of the page scheme from the asset table. */
void on_uri_scheme_request(WebKitURISchemeRequest* request, gpointer page_server);

}  // namespace tessaline
