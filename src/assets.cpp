/*
 * Looks up embedded files by key and unpacks them on request, and gathers the script hashes that
 * belong to a page. Lookups walk the descriptor's tables in order and compare keys exactly.
 * Nothing is cached: each get decompresses again into a new buffer, which the caller owns.
 */
#include "assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace tessaline {

namespace {

struct DecoderFree {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Decompress a whole stream; nothing is stored about the plain size, so the buffer grows as needed.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, DecoderFree> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  // At least 4096 bytes, so that doubling works even for empty input: 1000 compressed bytes start
  // at 4096, 2000 at 8000.
  std::vector<std::uint8_t> out(std::max<std::size_t>(compressed.size() * 4, 4096));
  const std::uint8_t* next_in = compressed.data();
  std::size_t available_in = compressed.size();
  std::size_t written = 0;
  for (;;) {
    // Both are worked out anew on each pass, since a resize may have moved the buffer.
    std::size_t available_out = out.size() - written;
    std::uint8_t* next_out = out.data() + written;
    const auto result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    written = out.size() - available_out;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      // Bytes left over after the end of the stream make the whole entry count as damaged.
      if (available_in != 0) return std::nullopt;
      out.resize(written);
      return out;
    }
    // All input is given at once, so a decoder asking for more input means a truncated stream and
    // fails as well.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT)
      out.resize(out.size() * 2);
    else
      return std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
  const auto entry = std::ranges::find(descriptor_.assets, key, &AssetEntry::key);
  if (entry == descriptor_.assets.end()) return std::nullopt;
  return decompress(entry->compressed);
}

std::vector<std::string> AssetTable::script_hashes(std::string_view key) const {
  std::vector<std::string> hashes(descriptor_.global_hashes.begin(), descriptor_.global_hashes.end());
  // A page without an entry of its own gets just the global hashes.
  const auto page = std::ranges::find(descriptor_.page_hashes, key, &PageHashes::key);
  if (page != descriptor_.page_hashes.end()) hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
  return hashes;
}

std::vector<std::string_view> AssetTable::keys() const {
  std::vector<std::string_view> keys;
  for (const auto& entry : descriptor_.assets) keys.push_back(entry.key);
  return keys;
}

}  // namespace tessaline
