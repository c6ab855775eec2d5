// The strict base64 that file contents cross the bridge in.
#include <gtest/gtest.h>

#include <string>

#include "base64.h"

using namespace tessaline;

namespace {

// The marker keeps a refusal apart from an empty result, which the first case expects.
std::string decoded(std::string_view text) {
  const auto bytes = decode_base64(text);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<refused>";
}

// Unused trailing bits must be zero: "QQ==" leaves 0000 over and is taken, "QR==" leaves 0001 and
// is refused, as is "QUJ=" with 01. Cases holding a NUL give their length, or the text would end
// there.
TEST(Base64, DecodesExactlyThePaddedStandardForm) {
  const std::pair<std::string_view, std::string> cases[] = {
      {"", ""},
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"QUJD", "ABC"},
      {"Y2Fmw6kA77u/", std::string("caf\xc3\xa9\0\xef\xbb\xbf", 9)},
      {"+/+/", "\xfb\xff\xbf"},
      {"QQ", "<refused>"},
      {"QUI", "<refused>"},
      {"QQ=", "<refused>"},
      {"Q===", "<refused>"},
      {"====", "<refused>"},
      {"QR==", "<refused>"},
      {"QUJ=", "<refused>"},
      {"QQ==QUJD", "<refused>"},
      {"QU I", "<refused>"},
      {"QUJD\n", "<refused>"},
      {"QU-_", "<refused>"},
      {"not base64 at all!!", "<refused>"},
      {std::string_view("QU\0D", 4), "<refused>"},
      {"\xc3\xa9\xc3\xa9", "<refused>"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(decoded(text), expected) << text;
}

}  // namespace
