// Strict base64 (RFC 4648, standard alphabet, padded): the form in which file contents cross the bridge.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaline {

/**
 * Decode padded base64; nothing when the text is not exactly that form (a stray character, missing
 * or misplaced padding, or bits after the last byte), so that no other bytes are ever taken for it.
 */
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace tessaline
