/*
 * Decodes base64 four characters at a time through a table built at compile time, packing their
 * six-bit values into 24 bits and refusing the whole text at the first fault.
 */
#include "base64.h"

#include <array>

namespace tessaline {

namespace {

// Digit values run from 0 to 63, so this marker cannot be mistaken for one.
constexpr std::uint8_t not_base64 = 0xff;

constexpr std::array<std::uint8_t, 256> digit_values() {
  std::array<std::uint8_t, 256> values{};
  values.fill(not_base64);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) values[static_cast<unsigned char>(alphabet[i])] = i;
  return values;
}

constexpr auto digits = digit_values();

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // Only '=' at the very end counts as padding; elsewhere the table refuses it, as in "====".
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    const std::size_t used = last ? 4 - padding : 4;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      // Padding counts as zero bits, so "TWE=" gives the group 0x4d6100 and the two bytes 4d 61.
      const std::uint8_t value = i < used ? digits[static_cast<unsigned char>(text[at + i])] : 0;
      if (value == not_base64) return std::nullopt;
      group = group << 6 | value;
    }
    // Bits below the last whole byte must be zero, or two texts would decode to the same bytes.
    if (used < 4 && (group & (used == 2 ? 0xffff : 0xff)) != 0) return std::nullopt;
    bytes.push_back(group >> 16);
    if (used > 2) bytes.push_back(group >> 8 & 0xff);
    if (used > 3) bytes.push_back(group & 0xff);
  }
  return bytes;
}

}  // namespace tessaline
