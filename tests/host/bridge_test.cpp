// The bridge's caller check: only the page's own document, holding the run's key, is the page.
#include <gtest/gtest.h>

#include "bridge.h"

using namespace tessaline;

namespace {

constexpr const char* key = "0123456789abcdef0123456789abcdef";

struct CallerCase {
  const char* view_address;
  const char* sent_key;
  bool from_page;
};

void PrintTo(const CallerCase& each, std::ostream* out) {
  *out << (each.view_address ? each.view_address : "(no address)") << " with key "
       << (each.sent_key ? each.sent_key : "(none)");
}

class CallerCheck : public testing::TestWithParam<CallerCase> {};

TEST_P(CallerCheck, TakesOnlyTheKeyedCallOfADocumentAtThePagesAddress) {
  const auto& [address, sent, from_page] = GetParam();
  EXPECT_EQ(from_page_document(address, sent, key), from_page);
}

INSTANTIATE_TEST_SUITE_P(Callers, CallerCheck,
                         testing::Values(CallerCase{"tessaline://localhost/index.html", key, true},
                                         CallerCase{"tessaline://localhost", key, true},
                                         // A frame, or any script that posts to the channel itself, has no key.
                                         CallerCase{"tessaline://localhost/index.html", nullptr, false},
                                         CallerCase{"tessaline://localhost/index.html", "", false},
                                         CallerCase{"tessaline://localhost/index.html",
                                                    "0123456789abcdef0123456789abcdeF", false},
                                         CallerCase{"tessaline://localhost/index.html", "0123456789abcdef", false},
                                         // The key does not make another page the page.
                                         CallerCase{"https://example.com/", key, false},
                                         CallerCase{"tessaline://localhost.example.com/index.html", key, false},
                                         CallerCase{"blob:tessaline://localhost/5f0c", key, false},
                                         CallerCase{"about:blank", key, false}, CallerCase{nullptr, key, false}));

}  // namespace
