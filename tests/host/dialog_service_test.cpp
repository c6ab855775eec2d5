// Where the save dialog opens, on real temporary folders.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "dialog_service.h"

using namespace tessaline;

namespace {

// Checks the order in which save_dialog_folder picks a folder: that of the last saved file, then
// documents, then home. The fixture builds real folders under a fresh temporary root, as the
// choice depends on what exists on disk.
std::string make_temporary_folder() {
  g_autofree char* made = g_dir_make_tmp("tessaline-dialog-XXXXXX", nullptr);
  return made;
}

class SaveDialogFolder : public testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& folder : {home, documents, exports}) g_mkdir(folder.c_str(), 0700);
    g_file_set_contents(a_file.c_str(), "", 0, nullptr);
  }
  // g_rmdir removes empty folders only, so the root has to go last.
  void TearDown() override {
    for (const std::string& folder : {home, documents, exports}) g_rmdir(folder.c_str());
    g_remove(a_file.c_str());
    g_rmdir(root.c_str());
  }
  // Members are initialised in order of declaration, so root must stay above the paths built from
  // it.
  const std::string root = make_temporary_folder();
  const std::string home = root + "/home", documents = root + "/Documents", exports = root + "/exports",
                    a_file = root + "/a-file";
};

TEST_F(SaveDialogFolder, OpensWhereTheLastFileWasSavedWhileThatFolderIsThere) {
  EXPECT_EQ(save_dialog_folder(exports + "/Book.md", documents.c_str(), home.c_str()), exports);
  EXPECT_EQ(save_dialog_folder(root + "/gone/Book.md", documents.c_str(), home.c_str()), documents);
}

TEST_F(SaveDialogFolder, OpensInDocumentsBeforeAnythingIsSavedElseInHome) {
  EXPECT_EQ(save_dialog_folder("", documents.c_str(), home.c_str()), documents);
  // No path, an empty one, a plain file and a missing folder each count as having no documents
  // folder.
  for (const char* no_documents : std::initializer_list<const char*>{nullptr, "", a_file.c_str(), "/no/such/folder"})
    EXPECT_EQ(save_dialog_folder("", no_documents, home.c_str()), home) << (no_documents ? no_documents : "null");
}

}  // namespace
