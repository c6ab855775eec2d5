// The file service's durable writes, folders, removals and renames, on a real temporary folder.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "file_service.h"

using namespace tessaline;

namespace {

// Exercises the file service against a real temporary folder that each test gets fresh and loses
// at its end. Tests write through the fixture or call the service directly, then read the content
// back and list the folder, so a leftover temporary file shows up as well as wrong bytes. The
// harder cases kill a writing process, race two threads on one path and make one item of a batch
// fail. This helper lends a view of the text without copying it, so the text must outlive the call
// that uses the bytes.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class DurableFiles : public testing::Test {
 protected:
  void SetUp() override {
    g_autofree char* made = g_dir_make_tmp("tessaline-files-XXXXXX", nullptr);
    folder = made;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // Answers a marker text for an unreadable file, so that a comparison fails with a clear message.
  // The length comes from GLib and not from a terminator, which keeps zero bytes in the content.
  std::string read(const std::string& name) {
    g_autofree char* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents((folder + "/" + name).c_str(), &text, &length, nullptr)) return "<missing>";
    return {text, length};
  }
  // Tells only success or failure and drops the message; tests that check the message call the
  // service themselves.
  bool write(const std::string& name, std::string_view text) {
    g_autoptr(GError) error = nullptr;
    return write_file_durably(folder + "/" + name, bytes_of(text), &error);
  }
  // Lists the top level only, hidden names included, so a temporary file left beside the target
  // would be seen.
  std::set<std::string> names() {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) found.insert(entry.path().filename());
    return found;
  }
  std::string folder;
};

TEST_F(DurableFiles, WriteCreatesTheFileOrReplacesItsWholeContentWithExactlyTheBytes) {
  // The length is passed because the text holds a zero byte, where construction from a plain C
  // string would stop.
  const std::string bytes("caf\xc3\xa9\0\xef\xbb\xbf end", 12);
  // Starts with a longer text, so that overwriting in place without truncating would leave a
  // visible tail.
  ASSERT_TRUE(write("a.json", "a much longer first text"));
  ASSERT_TRUE(write("a.json", bytes));
  EXPECT_EQ(read("a.json"), bytes);
  ASSERT_TRUE(write("a.json", ""));
  EXPECT_EQ(read("a.json"), "");
}

TEST_F(DurableFiles, ReplacingAFileLeavesNothingBesideItAndKeepsItsPermissions) {
  ASSERT_TRUE(write("Book.md", "first"));
  // A mode that a newly created file would not usually get, so a replacement that fails to carry
  // it over is noticed.
  ASSERT_EQ(g_chmod((folder + "/Book.md").c_str(), 0600), 0);
  ASSERT_TRUE(write("Book.md", "second"));
  EXPECT_EQ(read("Book.md"), "second");
  EXPECT_EQ(names(), std::set<std::string>{"Book.md"});
  struct stat info;
  ASSERT_EQ(stat((folder + "/Book.md").c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions with the set-id and
  // sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(DurableFiles, AWriteKilledAtAnyMomentLeavesTheOldFileOrTheNewOneWhole) {
  // The two texts differ in letter and in size, 4 MiB against 8 MiB, so a partial or mixed file
  // equals neither.
  const std::string old_text(4 << 20, 'o');
  const std::string new_text(8 << 20, 'n');
  const std::string path = folder + "/Book.md";
  // Times one write on this machine, so that the kills below are spread over the length of a write
  // whatever the speed of the disk.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(write("Book.md", old_text));
  const auto one_write = std::chrono::steady_clock::now() - started;
  int old_seen = 0;
  int new_seen = 0;
  for (int run = 0; run < 16; ++run) {
    // Every run starts from the old text again, since an earlier child may have finished its
    // replacement.
    ASSERT_TRUE(write("Book.md", old_text));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      write_file_durably(path, bytes_of(new_text), nullptr);
      // _exit leaves without running exit handlers or flushing inherited buffers, so the child
      // can't repeat the parent's test output or cleanup.
      _exit(0);
    }
    // From before the write starts until about when it ends.
    std::this_thread::sleep_for(one_write * 2 * run / 16);
    // SIGKILL can't be caught, so the child gets no chance to tidy up. With the delay above, run 0
    // kills at once, run 8 after one measured write and run 15 after 1.875 of them.
    kill(child, SIGKILL);
    // Waits until the child is really gone before the file is read, and reaps it. This also holds
    // for a child that had already finished.
    waitpid(child, nullptr, 0);
    const std::string left = read("Book.md");
    ASSERT_TRUE(left == old_text || left == new_text) << "run " << run << ": " << left.size() << " bytes";
    (left == old_text ? old_seen : new_seen)++;
  }
  // At least one kill must have landed before the replacement; if every run ended with the new
  // text, no write would have been interrupted.
  EXPECT_GT(old_seen, 0);
}

TEST_F(DurableFiles, TwoWritersOfOneFileNeverShareATemporaryFileNorMixTheirBytes) {
  const std::string path = folder + "/a.json";
  // 1 MiB of one letter and half of that of another: swapped bytes or a leftover tail would match
  // neither text.
  const std::string texts[] = {std::string(1 << 20, 'a'), std::string(1 << 19, 'b')};
  bool all_written[2] = {true, true};
  std::thread writers[2];
  for (int i = 0; i < 2; ++i)
    writers[i] = std::thread([&, i] {
      // Each thread writes only its own element of all_written, so no lock is needed, and &=
      // remembers a failure from any of the 30 rounds.
      for (int round = 0; round < 30; ++round) all_written[i] &= write_file_durably(path, bytes_of(texts[i]), nullptr);
    });
  // The flags and the file may be looked at only after both threads have ended.
  for (auto& writer : writers) writer.join();
  EXPECT_TRUE(all_written[0] && all_written[1]);
  const std::string left = read("a.json");
  EXPECT_TRUE(left == texts[0] || left == texts[1]) << left.size() << " bytes";
  EXPECT_EQ(names(), std::set<std::string>{"a.json"});
}

TEST_F(DurableFiles, MakesAFolderWithItsMissingParentsAndTakesOneThatExistsAsMade) {
  g_autoptr(GError) error = nullptr;
  const std::string docs = folder + "/com.tallowmere.writer/projects/main/docs";
  ASSERT_TRUE(make_folder_durably(docs, true, &error)) << error->message;
  EXPECT_TRUE(g_file_test(docs.c_str(), G_FILE_TEST_IS_DIR));
  EXPECT_TRUE(make_folder_durably(docs, true, &error));
  // The second argument decides how an existing folder is taken: with true it counts as made, with
  // false it is an error.
  EXPECT_FALSE(make_folder_durably(docs, false, &error));
  ASSERT_TRUE(error);
  EXPECT_NE(std::string(error->message).find(docs), std::string::npos) << error->message;
  // A GError pointer must be null again before it is handed to another call that may set it.
  g_clear_error(&error);
  ASSERT_TRUE(write("file", "x"));
  // A plain file stands where a parent folder would have to be, so asking for parents can't help.
  EXPECT_FALSE(make_folder_durably(folder + "/file/sub", true, &error));
}

TEST_F(DurableFiles, RenameReplacesAnExistingFileOfTheNewName) {
  ASSERT_TRUE(write("a.json", "old"));
  ASSERT_TRUE(write("a.json.tmp", "new"));
  g_autoptr(GError) error = nullptr;
  ASSERT_TRUE(rename_durably(folder + "/a.json.tmp", folder + "/a.json", &error)) << error->message;
  EXPECT_EQ(read("a.json"), "new");
  EXPECT_EQ(names(), std::set<std::string>{"a.json"});
}

TEST_F(DurableFiles, WritesSeveralFilesAcrossFoldersEachWholeAndKeepsEachOnesPermissions) {
  ASSERT_EQ(g_mkdir((folder + "/docs").c_str(), 0755), 0);
  ASSERT_TRUE(write("docs/old.json", "a much longer old text"));
  ASSERT_EQ(g_chmod((folder + "/docs/old.json").c_str(), 0600), 0);
  // More files than are open at once, so that they go in several groups.
  std::vector<std::string> names_written;
  std::vector<std::string> texts;
  for (int i = 0; i < 70; ++i) {
    // Index 0 is the file that already exists. After it, odd numbers go into docs/ and even ones
    // beside it: 1 gives docs/1.json, 2 gives 2.json.
    names_written.push_back(i == 0 ? "docs/old.json" : (i % 2 ? "docs/" : "") + std::to_string(i) + ".json");
    // Lengths grow by 100, from empty at 0 to 6900 bytes at 69. The letters repeat after 26 files
    // but the lengths don't, so no two files share a text.
    texts.push_back(std::string(static_cast<std::size_t>(i) * 100, static_cast<char>('a' + i % 26)));
  }
  std::vector<FileBytes> files;
  // The entries point into texts, which is why that vector is filled completely first: growing it
  // later could move the strings away from under the views.
  for (std::size_t i = 0; i < texts.size(); ++i) files.push_back({folder + "/" + names_written[i], bytes_of(texts[i])});
  g_autoptr(GError) error = nullptr;
  ASSERT_TRUE(write_files_durably(files, &error)) << error->message;
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(read(names_written[i]), texts[i]) << names_written[i];
  // The 70 files and docs/: no temporary file left anywhere.
  const auto entries = std::distance(std::filesystem::recursive_directory_iterator(folder),
                                     std::filesystem::recursive_directory_iterator());
  EXPECT_EQ(entries, 71);
  struct stat info;
  ASSERT_EQ(stat((folder + "/docs/old.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(DurableFiles, AWriteOfSeveralThatFailsLeavesTheOthersUntouchedAndNothingBeside) {
  ASSERT_TRUE(write("a.json", "old a"));
  const std::string missing = folder + "/no/such/b.json";
  // The good entry comes first on purpose. It must keep its old text when the second fails, so no
  // target may be replaced before all the new contents are written.
  const FileBytes files[] = {{folder + "/a.json", bytes_of("new a")}, {missing, bytes_of("b")}};
  g_autoptr(GError) error = nullptr;
  EXPECT_FALSE(write_files_durably(files, &error));
  ASSERT_TRUE(error);
  EXPECT_NE(std::string(error->message).find(missing), std::string::npos) << error->message;
  EXPECT_EQ(read("a.json"), "old a");
  EXPECT_EQ(names(), std::set<std::string>{"a.json"});
}

TEST_F(DurableFiles, RenamesSeveralInTurnAndStopsAtTheFirstThatFails) {
  ASSERT_TRUE(write("a.next", "a"));
  ASSERT_TRUE(write("b.next", "b"));
  ASSERT_TRUE(write("b", "old b"));
  // The third source doesn't exist. The two renames before it stay done, as nothing is rolled
  // back, and the fourth is never tried: a keeps its name and no d appears. This differs from a
  // failed write of several files, which changes none of them.
  const std::pair<std::string, std::string> renames[] = {{folder + "/a.next", folder + "/a"},
                                                         {folder + "/b.next", folder + "/b"},
                                                         {folder + "/c.next", folder + "/c"},
                                                         {folder + "/a", folder + "/d"}};
  g_autoptr(GError) error = nullptr;
  EXPECT_FALSE(rename_all_durably(renames, &error));
  ASSERT_TRUE(error);
  EXPECT_NE(std::string(error->message).find("c.next"), std::string::npos) << error->message;
  EXPECT_EQ(read("a"), "a");
  EXPECT_EQ(read("b"), "b");
  EXPECT_EQ(names(), (std::set<std::string>{"a", "b"}));
}

TEST_F(DurableFiles, RemoveDeletesTheFile) {
  ASSERT_TRUE(write("a.json", "gone"));
  g_autoptr(GError) error = nullptr;
  ASSERT_TRUE(remove_durably(folder + "/a.json", &error)) << error->message;
  EXPECT_EQ(names(), std::set<std::string>{});
}

TEST_F(DurableFiles, FailuresNameThePath) {
  const std::string missing = folder + "/no/such/folder/a.json";
  // Every operation gets a path whose parent folders are missing, so each fails in the file
  // system, and the shared signature lets one loop check them all.
  const std::function<bool(GError**)> failures[] = {
      [&](GError** error) { return write_file_durably(missing, {}, error); },
      [&](GError** error) { return make_folder_durably(missing, false, error); },
      [&](GError** error) { return remove_durably(missing, error); },
      [&](GError** error) { return rename_durably(missing, folder + "/a.json", error); },
  };
  for (const auto& failure : failures) {
    // Declared inside the loop, so each call starts with a null error and the previous one is
    // freed.
    g_autoptr(GError) error = nullptr;
    EXPECT_FALSE(failure(&error));
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->message).find(missing), std::string::npos) << error->message;
  }
  // A failed call must not leave behind parent folders it made on the way.
  EXPECT_EQ(names(), std::set<std::string>{});
}

}  // namespace
