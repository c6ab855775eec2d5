// The page server's path rules, content types and security policy.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config.h"
#include "page_server.h"

using namespace tessaline;

namespace {

// Checks how a request becomes an answer: request_path cuts an address down to a lookup path,
// find_asset turns that into a stored file or the page document, content_type names its kind, and
// page_policy adds script hashes to the security policy. Most tests use small tables and texts
// made here, with bodies compressed by Brotli like those of the asset table. The last one takes
// the embedded assets and configuration, and so also pins what was built in.
std::vector<std::uint8_t> compressed(const std::string& plain) {
  // Very short input can come out longer than it went in, so the buffer gets some room beyond the
  // plain size.
  std::vector<std::uint8_t> out(plain.size() + 64);
  // Goes in as the capacity of the buffer and comes back as the number of bytes written, to which
  // the buffer is then cut.
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                        reinterpret_cast<const uint8_t*>(plain.data()), &size, out.data());
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct PathCase {
  const char* uri;
  const char* path;
};

void PrintTo(const PathCase& each, std::ostream* out) { *out << each.uri; }

class RequestPath : public testing::TestWithParam<PathCase> {};

TEST_P(RequestPath, CutsTheAddressDownToTheLookupPath) { EXPECT_EQ(request_path(GetParam().uri), GetParam().path); }

// Query, fragment and trailing slash are dropped and percent escapes decoded, and an empty rest
// means index.html. An address of another origin also gives index.html, not its own path. The last
// case begins with the same characters as the right origin but has a longer host name, so
// comparing the beginning alone would not do.
INSTANTIATE_TEST_SUITE_P(PageServer, RequestPath,
                         testing::Values(PathCase{"tessaline://localhost", "index.html"},
                                         PathCase{"tessaline://localhost/", "index.html"},
                                         PathCase{"tessaline://localhost/index.html?x=1#top", "index.html"},
                                         PathCase{"tessaline://localhost/#/write", "index.html"},
                                         PathCase{"tessaline://localhost/assets/core-abc.js/", "assets/core-abc.js"},
                                         PathCase{"tessaline://localhost/assets/core-abc%2Ejs", "assets/core-abc.js"},
                                         PathCase{"tessaline://localhost/a%20b", "a b"},
                                         PathCase{"https://example.com/assets/core-abc.js", "index.html"},
                                         PathCase{"tessaline://localhost.evil/x", "index.html"}));

class FindAsset : public testing::Test {
 protected:
  // The compressed bodies must stay declared above entries, and entries above table, as each is
  // initialised from the ones before.
  const std::vector<std::uint8_t> page = compressed("<!doctype html><title>page</title>");
  const std::vector<std::uint8_t> about = compressed("<!doctype html><title>about</title>");
  const std::vector<std::uint8_t> guide = compressed("<!doctype html><title>guide</title>");
  const std::vector<std::uint8_t> script = compressed("export {};");
  const AssetEntry entries[4] = {
      {"/index.html", page}, {"/about.html", about}, {"/guide/index.html", guide}, {"/assets/core-abc.js", script}};
  const AssetTable table{{entries, {}, {}}};
};

TEST_F(FindAsset, TriesThePathThenHtmlThenIndexThenThePageDocument) {
  // For guide, neither /guide nor /guide.html exists, so /guide/index.html is the match. Names are
  // matched by case, so CORE-abc.js falls through to the page document like any unknown path.
  const std::pair<const char*, const char*> cases[] = {{"assets/core-abc.js", "/assets/core-abc.js"},
                                                       {"about", "/about.html"},
                                                       {"guide", "/guide/index.html"},
                                                       {"index.html", "/index.html"},
                                                       {"nothing/here", "/index.html"},
                                                       {"assets/CORE-abc.js", "/index.html"}};
  for (const auto& [path, key] : cases) {
    const auto served = find_asset(table, path);
    ASSERT_TRUE(served) << path;
    EXPECT_EQ(served->key, key) << path;
  }
}

TEST_F(FindAsset, AnswersAnUnknownScriptPathWithThePageDocumentAsHtml) {
  const auto served = find_asset(table, "assets/missing.js");
  ASSERT_TRUE(served);
  // The body decides here: going by the .js ending would label the page document as a script.
  EXPECT_EQ(content_type("assets/missing.js", served->body), "text/html");
}

// Leading white space and a doctype in capitals still count as HTML, even for a name with no
// extension. Scripts and styles can't be told from their text and go by the extension, as does a
// font with an empty body.
TEST(ContentType, ComesFromTheBodyWhereItTellsElseFromTheExtension) {
  EXPECT_EQ(content_type("index.html", bytes("<!doctype html><html></html>")), "text/html");
  EXPECT_EQ(content_type("write", bytes("\n<!DOCTYPE html>")), "text/html");
  EXPECT_EQ(content_type("assets/core-abc.js", bytes("export {};")), "text/javascript");
  EXPECT_EQ(content_type("assets/index-abc.css", bytes(":root{}")), "text/css");
  EXPECT_EQ(content_type("assets/a-1.woff2", bytes("wOF2\0\1")), "application/font-woff");
  EXPECT_EQ(content_type("assets/a-1.woff", bytes("wOFF\0\1")), "application/font-woff");
  EXPECT_EQ(content_type("assets/a-1.woff2", bytes("")), "application/font-woff");
}

TEST(PagePolicy, AddsTheScriptHashesToScriptSrcOnly) {
  // 'self' is already in script-src, so it must not be added a second time; the two hashes follow
  // in the order given.
  const std::vector<std::string> hashes = {"'sha256-a'", "'sha256-b'", "'self'"};
  EXPECT_EQ(page_policy("default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'", hashes),
            "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b'; style-src 'self' 'unsafe-inline'");
}

TEST(PagePolicy, OfTheEmbeddedPageHoldsTheConfiguredDirectivesAndExactlyFourHashes) {
  const Context context = generated_context(embedded_assets());
  const std::string policy = page_policy(context.config.security.csp, context.assets->script_hashes("/index.html"));
  // Pins the length of the configured policy, so that a change to it has to be made here knowingly
  // as well.
  EXPECT_EQ(context.config.security.csp.size(), 168u);
  EXPECT_EQ(policy.find("nonce-"), std::string::npos);
  const auto start = policy.find("script-src ");
  // Without this stop, a missing directive would make the substr below throw instead of failing
  // the test plainly.
  ASSERT_NE(start, std::string::npos);
  // Cuts out this one directive, so that hashes elsewhere aren't counted. If no semicolon follows,
  // the length is larger than the rest and substr stops at the end.
  const std::string script_src = policy.substr(start, policy.find(';', start) - start);
  std::size_t count = 0;
  // Searching on from one past each match finds the next hash and not the same one again.
  for (auto at = script_src.find("'sha256-"); at != std::string::npos; at = script_src.find("'sha256-", at + 1))
    ++count;
  EXPECT_EQ(count, 4u);
  EXPECT_TRUE(script_src.starts_with("script-src 'self' 'sha256-"));
  for (const char* directive : {"default-src 'self'", "style-src 'self' 'unsafe-inline'", "font-src 'self' data:",
                                "img-src 'self' data: blob:", "connect-src 'self' ipc: http://ipc.localhost"})
    EXPECT_NE(policy.find(directive), std::string::npos) << directive;
}

}  // namespace
