// Reading the call the page posts: whatever the text, the host answers and goes on.
#include <gtest/gtest.h>

#include <string>

#include "call_message.h"
#include "grant.h"

using namespace tessaline;

namespace {

class PostedText : public testing::Test {
 protected:
  GObjectPtr<JSCContext> js{jsc_context_new()};

  // The call's name, or "refused: " and the message.
  std::string read(std::string_view text) {
    // Passing bytes with a length carries an embedded NUL into the script string, where a C string
    // would stop.
    g_autoptr(GBytes) bytes = g_bytes_new(text.data(), text.size());
    g_autoptr(JSCValue) posted = jsc_value_new_string_from_bytes(js.get(), bytes);
    return read_value(posted);
  }
  // Kept apart from read so that a value that is not a string can be tried as well. A refusal must
  // set the error, since its message is read here.
  std::string read_value(JSCValue* posted) {
    g_autoptr(GError) error = nullptr;
    const auto call = read_call(posted, &error);
    return call ? call->name : std::string("refused: ") + error->message;
  }
};

// Depth 2 with nothing inside gives "[[]]".
std::string nested(int depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST_F(PostedText, TakesTheOperationNameOfAWellFormedCall) {
  EXPECT_EQ(read(R"({"cmd":"fs|exists","args":{"path":"","baseDir":"appdata"}})"), "fs|exists");
  EXPECT_EQ(read(R"({"cmd":"dialog|save","args":{"filters":[{"name":"MD","extensions":["md"]}]}})"), "dialog|save");
  // Brackets inside strings are text, not nesting.
  EXPECT_EQ(read(R"({"cmd":"fs|exists","args":{"path":")" + std::string(500, '[') + R"(\"{"}})"), "fs|exists");
  // 20 << 20 is 20,971,520 characters, so a file of that size must still pass as one call.
  const std::string large = R"({"cmd":"fs|write_text_file","args":{"data":")" + std::string(20 << 20, 'Q') + R"("}})";
  EXPECT_EQ(read(large), "fs|write_text_file");
}

TEST_F(PostedText, RefusesWhatIsNotACall) {
  const std::string not_a_call = "refused: a call must name its operation";
  // The explicit lengths keep the NUL: the call itself is 19 characters, so 20 ends just after the
  // NUL and 26 takes in six more. Text after a complete call must not be ignored.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"cmd":)", not_a_call},
      {"[]", not_a_call},
      {R"({"args":{}})", not_a_call},
      {R"({"cmd":1})", not_a_call},
      {"", not_a_call},
      {"\"fs|exists\"", not_a_call},
      {std::string(R"({"cmd":"fs|exists"})"
                   "\0"
                   R"(garbage)",
                   26),
       not_a_call},
      {std::string(R"({"cmd":"fs|exists"})"
                   "\0",
                   20),
       not_a_call},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read(text), expected) << text;
  g_autoptr(JSCValue) object = jsc_value_new_object(js.get(), nullptr, nullptr);
  EXPECT_EQ(read_value(object), not_a_call);
}

// The run of '{' is not even well-formed, yet the depth message is expected, so depth has to be
// judged before the text is parsed.
TEST_F(PostedText, RefusesACallNestedDeeperThanTheLimitWithoutBuildingIt) {
  const std::string too_deep = "refused: a call may nest at most 64 levels deep";
  EXPECT_EQ(read(nested(1'000'000)), too_deep);
  EXPECT_EQ(read(std::string(1'000'000, '{')), too_deep);
  EXPECT_EQ(read(R"({"cmd":"fs|exists","args":)" + nested(200'000) + "}"), too_deep);
  // The call's own object is the first level: 63 arrays inside it make 64 and pass, while 64 make
  // 65 and are refused.
  EXPECT_EQ(read(R"({"cmd":"fs|exists","args":)" + nested(63) + "}"), "fs|exists");
  EXPECT_EQ(read(R"({"cmd":"fs|exists","args":)" + nested(64) + "}"), too_deep);
  // The host goes on reading calls after each.
  EXPECT_EQ(read(R"({"cmd":"fs|exists"})"), "fs|exists");
}

TEST_F(PostedText, KeepsANulInTheOperationNameSoThatTheGrantRefusesIt) {
  const std::string name = read(R"({"cmd":"fs|exists\u0000zz","args":{}})");
  // Twelve bytes are the nine of "fs|exists", the NUL and "zz".
  EXPECT_EQ(name, std::string("fs|exists\0zz", 12));
  PermissionGrant grant;
  // The grant allows exactly what would be left if the name were cut at its NUL, so a refusal
  // shows that the whole name was compared.
  grant.allowed["fs|exists"] = {{"main", true}};
  const auto refusal = refuse_call(grant, name, "main", true);
  ASSERT_TRUE(refusal);
  // In the message the NUL is written out as a backslash and a zero, so it stays visible.
  EXPECT_EQ(printable(*refusal), "Command fs|exists\\0zz not allowed by ACL");
}

}  // namespace
