// The file service's durable write and rename, on a real temporary folder.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>

#include "file_service.h"

using namespace tessaline;

namespace {

class DurableFiles : public testing::Test {
 protected:
  void SetUp() override {
    g_autofree char* made = g_dir_make_tmp("tessaline-files-XXXXXX", nullptr);
    folder = made;
  }
  void TearDown() override {
    for (const char* name : {"a.json", "b.json", "a.json.tmp"}) g_remove((folder + "/" + name).c_str());
    g_rmdir(folder.c_str());
  }
  std::string read(const std::string& name) {
    g_autofree char* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents((folder + "/" + name).c_str(), &text, &length, nullptr)) return "<missing>";
    return {text, length};
  }
  bool write(const std::string& name, std::string_view text) {
    g_autoptr(GError) error = nullptr;
    return write_file_durably(folder + "/" + name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                              &error);
  }
  std::string folder;
};

TEST_F(DurableFiles, WriteCreatesTheFileOrReplacesItsWholeContentWithExactlyTheBytes) {
  const std::string bytes("caf\xc3\xa9\0\xef\xbb\xbf end", 12);
  ASSERT_TRUE(write("a.json", "a much longer first text"));
  ASSERT_TRUE(write("a.json", bytes));
  EXPECT_EQ(read("a.json"), bytes);
  ASSERT_TRUE(write("a.json", ""));
  EXPECT_EQ(read("a.json"), "");
}

TEST_F(DurableFiles, RenameReplacesAnExistingFileOfTheNewName) {
  ASSERT_TRUE(write("a.json", "old"));
  ASSERT_TRUE(write("a.json.tmp", "new"));
  g_autoptr(GError) error = nullptr;
  ASSERT_TRUE(rename_durably(folder + "/a.json.tmp", folder + "/a.json", &error)) << error->message;
  EXPECT_EQ(read("a.json"), "new");
  EXPECT_EQ(read("a.json.tmp"), "<missing>");
}

TEST_F(DurableFiles, FailuresNameThePath) {
  g_autoptr(GError) error = nullptr;
  const std::string missing = folder + "/no/such/folder/a.json";
  EXPECT_FALSE(write_file_durably(missing, {}, &error));
  ASSERT_TRUE(error);
  EXPECT_NE(std::string(error->message).find(missing), std::string::npos) << error->message;
  g_clear_error(&error);
  EXPECT_FALSE(rename_durably(folder + "/b.json", folder + "/a.json", &error));
  ASSERT_TRUE(error);
  EXPECT_NE(std::string(error->message).find(folder + "/b.json"), std::string::npos) << error->message;
}

}  // namespace
