// The embedded page: every file of the built page, each Brotli-compressed on its own, with the
// hashes of its scripts for the page's security policy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

/** One embedded file: its key ("/index.html", "/assets/...") and its compressed bytes. */
struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> compressed;
};

/** Further script hash sources of one HTML page. */
struct PageHashes {
  std::string_view key;
  std::span<const std::string_view> hashes;
};

/** References into the executable's read-only data; nothing is copied. */
struct AssetDescriptor {
  std::span<const AssetEntry> assets;
  std::span<const std::string_view> global_hashes;
  std::span<const PageHashes> page_hashes;
};

class AssetTable {
 public:
  explicit AssetTable(const AssetDescriptor& descriptor) : descriptor_(descriptor) {}

  /** Decompress the asset with exactly this key into a buffer of its own; nothing when missing or damaged. */
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

  /** List the script hash sources of an HTML asset: the global ones, then the page's own. */
  std::vector<std::string> script_hashes(std::string_view key) const;

  /** List every key, in table order. */
  std::vector<std::string_view> keys() const;

 private:
  AssetDescriptor descriptor_;
};

}  // namespace tessaline
