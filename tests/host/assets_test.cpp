// The embedded page: the asset table against the built page in dist/.
#include <brotli/encode.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "config.h"

namespace fs = std::filesystem;
using namespace tessaline;

namespace {

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> dist_keys() {
  std::set<std::string> keys;
  for (const auto& entry : fs::recursive_directory_iterator(TESSALINE_DIST_DIR))
    if (entry.is_regular_file()) keys.insert("/" + fs::relative(entry.path(), TESSALINE_DIST_DIR).string());
  return keys;
}

// Writes a hash as a policy source, quotes included, so it can be compared directly with what
// script_hashes returns.
std::string sha256_source(const std::string& bytes) {
  g_autoptr(GChecksum) checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  // The length goes in as the buffer's capacity and comes back as the digest's 32 bytes.
  g_checksum_get_digest(checksum, digest, &length);
  g_autofree char* encoded = g_base64_encode(digest, length);
  return std::string("'sha256-") + encoded + "'";
}

}  // namespace

// The page build must yield exactly the 70 assets the host embeds.
TEST(EmbeddedPage, HoldsExactlySeventyAssets) { EXPECT_EQ(AssetTable(embedded_assets()).keys().size(), 70u); }

// Comparing the key sets catches both a missing and a surplus asset; the loop then compares
// contents byte by byte.
TEST(AssetTable, HoldsExactlyTheFilesOfTheBuiltPageEachDecompressingToItsBytes) {
  const AssetTable table(embedded_assets());
  const auto keys = table.keys();
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), dist_keys());
  for (const auto& key : dist_keys()) {
    const auto bytes = table.get(key);
    // This must be an ASSERT, since the next check dereferences the result.
    ASSERT_TRUE(bytes.has_value()) << key;
    // The leading slash is cut because joining a path with an absolute one would discard the
    // folder.
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), read_bytes(fs::path(TESSALINE_DIST_DIR) / key.substr(1)))
        << key;
  }
}

// The table does no fallback or tidying of its own: request_path strips the slashes and find_asset
// puts the leading one back.
TEST(AssetTable, ComparesKeysExactlyCaseIncluded) {
  const AssetTable table(embedded_assets());
  EXPECT_TRUE(table.get("/index.html"));
  EXPECT_FALSE(table.get("/INDEX.html"));
  EXPECT_FALSE(table.get("index.html"));
  EXPECT_FALSE(table.get("/index.html/"));
}

TEST(AssetTable, CarriesTheHashOfEveryScriptOfThePageAndNoOther) {
  std::set<std::string> expected;
  for (const auto& key : dist_keys())
    if (key.ends_with(".js")) expected.insert(sha256_source(read_bytes(fs::path(TESSALINE_DIST_DIR) / key.substr(1))));
  const auto hashes = AssetTable(embedded_assets()).script_hashes("/index.html");
  EXPECT_EQ(std::set<std::string>(hashes.begin(), hashes.end()), expected);
  // The sets above hide repeats; equal counts show that the list has none, even where two scripts
  // share the same bytes.
  EXPECT_EQ(hashes.size(), expected.size());
  // A source is 8 characters of "'sha256-", 44 of base64 for 32 bytes, and the closing quote: 53.
  for (const auto& hash : hashes) EXPECT_EQ(hash.size(), 53u) << hash;
}

TEST(AssetTable, TreatsAnEntryThatFailsToDecompressAsMissing) {
  std::vector<std::uint8_t> good(64);
  // The encoder reads size as the room available, 64 bytes, and writes back the length it used.
  std::size_t size = good.size();
  const std::string plain = "<!doctype html>";
  ASSERT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                                    reinterpret_cast<const uint8_t*>(plain.data()), &size, good.data()));
  // Without this cut, half the vector would be 32 bytes, which could hold the whole stream and
  // leave nothing truncated.
  good.resize(size);
  // This entry starts as valid brotli and breaks off, unlike the other bad one, which is plain
  // text.
  const std::span<const std::uint8_t> truncated(good.data(), good.size() / 2);
  const std::string_view broken = "not brotli at all";
  const AssetEntry entries[] = {{"/index.html", good},
                                {"/broken.js", {reinterpret_cast<const std::uint8_t*>(broken.data()), broken.size()}},
                                {"/cut.js", truncated}};
  const AssetTable table({entries, {}, {}});
  const auto page = table.get("/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(std::string(page->begin(), page->end()), plain);
  EXPECT_FALSE(table.get("/broken.js"));
  EXPECT_FALSE(table.get("/cut.js"));
}
