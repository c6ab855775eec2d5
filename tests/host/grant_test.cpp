// The permission grant: which calls run, and which paths the file operations may touch.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "config.h"
#include "grant.h"

using namespace tessaline;

namespace {

// Checks the built-in grant from both sides: refuse_call decides whether a command may run for a
// window and page, and FileScope decides which path a file operation may touch. Path rules are
// tried first on made-up paths, then on a real folder with symbolic links, where the text of a
// path doesn't show where it leads. The tests share one grant, built on first use and kept in a
// static, so the returned reference stays valid until the program ends.
const PermissionGrant& built_in_grant() {
  static const Context context = generated_context(embedded_assets());
  return context.grant;
}

// One call as the gate sees it: the command, the label of the calling window, and whether the page
// is the program's own.
struct CallCase {
  const char* command;
  const char* window;
  bool from_local_page;
  bool allowed;
};

void PrintTo(const CallCase& each, std::ostream* out) {
  *out << each.command << " from " << each.window << (each.from_local_page ? "" : " (other page)");
}

class GrantDecision : public testing::TestWithParam<CallCase> {};

TEST_P(GrantDecision, AllowsOnlyGrantedOperationsFromTheMainWindowsOwnPage) {
  const auto& [command, window, local, allowed] = GetParam();
  const auto refusal = refuse_call(built_in_grant(), command, window, local);
  // An empty refusal means the call may run. A refused one gets the same text whether the command,
  // the window or the page was at fault.
  if (allowed)
    EXPECT_FALSE(refusal) << *refusal;
  else
    EXPECT_EQ(refusal, "Command " + std::string(command) + " not allowed by ACL");
}

// The later cases change one thing about the granted fs|exists: another window, another page, or
// capital letters, which shows that names are matched by case. Each change alone is enough for a
// refusal.
INSTANTIATE_TEST_SUITE_P(
    Grant, GrantDecision,
    testing::Values(CallCase{"fs|exists", "main", true, true}, CallCase{"fs|mkdir", "main", true, true},
                    CallCase{"fs|read_text_file", "main", true, true},
                    CallCase{"fs|write_text_file", "main", true, true}, CallCase{"fs|rename", "main", true, true},
                    CallCase{"fs|write_text_files", "main", true, true},
                    CallCase{"fs|rename_files", "main", true, true}, CallCase{"fs|remove", "main", true, true},
                    CallCase{"dialog|save", "main", true, true}, CallCase{"dialog|message", "main", true, false},
                    CallCase{"fs|copy_file", "main", true, false}, CallCase{"fs|read_file", "main", true, false},
                    CallCase{"opener|open_url", "main", true, false}, CallCase{"window|set_size", "main", true, false},
                    CallCase{"http|fetch", "main", true, false}, CallCase{"fs|exists", "other", true, false},
                    CallCase{"fs|exists", "main", false, false}, CallCase{"FS|EXISTS", "main", true, false},
                    CallCase{"", "main", true, false}));

// Pins the size of the grant, so an operation added or dropped by accident fails here.
TEST(Grant, HoldsOneGrantForEachOfTheHundredAndSevenOperations) {
  EXPECT_EQ(built_in_grant().allowed.size(), 107u);
  for (const auto& [name, grants] : built_in_grant().allowed) EXPECT_EQ(grants.size(), 1u) << name;
}

class Scope : public testing::Test {
 protected:
  // Has to stay above scope, which is initialised from it. No test here creates this folder, so
  // these paths are decided without it being present.
  const std::string app_data = "/home/ann/.local/share/com.tallowmere.writer";
  FileScope scope{app_data, built_in_grant().file_scope};

  // Folds both outcomes into one text, so that a table can hold the expected path or the expected
  // refusal in a single column.
  std::string resolve(const std::string& path, bool in_app_data) {
    g_autoptr(GError) error = nullptr;
    const auto resolved = scope.resolve(path, in_app_data, &error);
    return resolved ? *resolved : std::string("refused: ") + error->message;
  }
};

TEST_F(Scope, DecidesEachPathByTheApplicationDataFolder) {
  const std::string traversal = "refused: cannot traverse directory, rewrite the path without the use of `../`";
  // Relative paths are joined to the data folder when in_app_data is set; an absolute path stands
  // for itself even then, so /etc/passwd is refused. The folder's name must match as a whole
  // component, which keeps out the sibling ending in -other. Likewise ..x is an ordinary name and
  // not a step upwards. The last path needs its length of 35 because of the zero byte inside; it
  // is refused as forbidden although it also contains parent steps, and the message shows that
  // byte as \0.
  const struct {
    std::string path;
    bool in_app_data;
    std::string expected;
  } cases[] = {
      {"projects/main/docs", true, app_data + "/projects/main/docs"},
      {"projects/main/docs/a1.json.tmp", true, app_data + "/projects/main/docs/a1.json.tmp"},
      {"projects//main/./project.json", true, app_data + "/projects/main/project.json"},
      {"", true, app_data},
      {app_data + "/projects/main/project.json", false, app_data + "/projects/main/project.json"},
      {app_data, false, app_data},
      {"/home/ann/.local/share/com.tallowmere.writer-other/x", false,
       "refused: forbidden path: /home/ann/.local/share/com.tallowmere.writer-other/x"},
      {"/home/ann/.local/share/notes.txt", false, "refused: forbidden path: /home/ann/.local/share/notes.txt"},
      {"/etc/passwd", true, "refused: forbidden path: /etc/passwd"},
      {"../notes.txt", true, traversal},
      {"projects/../project.json", true, traversal},
      {app_data + "/projects/..", false, traversal},
      {"projects/main/..x/y", true, app_data + "/projects/main/..x/y"},
      {std::string("projects/main/project.json\0/../../x", 35), true,
       "refused: forbidden path: projects/main/project.json\\0/../../x"},
  };
  for (const auto& each : cases) EXPECT_EQ(resolve(each.path, each.in_app_data), each.expected) << each.path;
}

TEST_F(Scope, KeepsAPathChosenInTheSaveDialogAllowedForEveryOperationUntilExit) {
  const std::string chosen = "/home/ann/Documents/Book.md";
  EXPECT_EQ(resolve(chosen, false), "refused: forbidden path: " + chosen);
  // Allows exactly this path, for any number of uses. Neither a neighbour with a longer name nor
  // something below it is let in.
  scope.allow(chosen);
  EXPECT_EQ(resolve(chosen, false), chosen);
  EXPECT_EQ(resolve(chosen, false), chosen);
  EXPECT_EQ(resolve("/home/ann/Documents/Book.md.tmp", false),
            "refused: forbidden path: /home/ann/Documents/Book.md.tmp");
  EXPECT_EQ(resolve("/home/ann/Documents/Book.md/x", false), "refused: forbidden path: /home/ann/Documents/Book.md/x");

  // A second scope made from the same grant knows nothing of the choice: it is held in the scope
  // object and not in the grant.
  const FileScope after_restart(app_data, built_in_grant().file_scope);
  g_autoptr(GError) error = nullptr;
  EXPECT_FALSE(after_restart.resolve(chosen, false, &error));
}

// A real application-data folder with links in it, some leading out of it.
class LinkedScope : public testing::Test {
 protected:
  void SetUp() override {
    g_autofree char* made = g_dir_make_tmp("tessaline-scope-XXXXXX", nullptr);
    base = made;
    for (const char* folder : {"/data/projects/main", "/outside/deep"})
      std::filesystem::create_directories(base + folder);
    g_file_set_contents((base + "/outside/secret.txt").c_str(), "secret", -1, nullptr);
    // Three ways out: a folder link, a file link, and up, whose relative ../.. is taken from
    // /data/projects and so reaches the base. dangling points outside at something missing, loop
    // points at itself, and main stays inside. linked-data is another name for the data folder
    // itself.
    const std::pair<const char*, std::string> links[] = {
        {"/data/out", base + "/outside"},    {"/data/secret.txt", base + "/outside/secret.txt"},
        {"/data/projects/up", "../.."},      {"/data/dangling", base + "/outside/none/file"},
        {"/data/loop", base + "/data/loop"}, {"/data/main", base + "/data/projects/main"},
        {"/linked-data", base + "/data"},
    };
    // symlink stores its target as text without looking at it, which is why the dangling link and
    // the loop can be made.
    for (const auto& [link, target] : links) ASSERT_EQ(symlink(target.c_str(), (base + link).c_str()), 0) << link;
  }
  // Links are removed as links and not followed, so the loop and the ways out do no harm here.
  void TearDown() override { std::filesystem::remove_all(base); }

  // Builds a new scope for each call, so nothing allowed earlier can influence a later answer.
  std::string resolve(const std::string& app_data, const std::string& path, bool in_app_data = true) {
    const FileScope scope(app_data, built_in_grant().file_scope);
    g_autoptr(GError) error = nullptr;
    const auto resolved = scope.resolve(path, in_app_data, &error);
    return resolved ? *resolved : std::string("refused: ") + error->message;
  }
  std::string base;
};

TEST_F(LinkedScope, RefusesEveryPathThatALinkLeadsOutOfTheFolder) {
  const std::string data = base + "/data";
  // Files that don't exist yet are judged by where the existing part of their path leads:
  // main/docs/new/a.json ends up inside and passes, out/none/a.json ends up outside and is
  // refused. A loop leads nowhere and is refused as well.
  const struct {
    std::string path;
    bool allowed;
  } cases[] = {
      {"projects/main/project.json", true},
      {"main/docs/new/a.json", true},
      {"out", false},
      {"out/secret.txt", false},
      {"out/deep/new/a.json", false},
      {"out/none/a.json", false},
      {"secret.txt", false},
      {"projects/up/outside/secret.txt", false},
      {"dangling", false},
      {"loop", false},
      {"loop/a.json", false},
  };
  // An allowed path comes back as it was asked for, with its links still in it, and not as the
  // place they lead to.
  for (const auto& [path, allowed] : cases)
    EXPECT_EQ(resolve(data, path), allowed ? data + "/" + path : "refused: forbidden path: " + data + "/" + path)
        << path;
  EXPECT_EQ(resolve(data, base + "/outside/secret.txt", false),
            "refused: forbidden path: " + base + "/outside/secret.txt");
}

TEST_F(LinkedScope, FollowsTheApplicationDataFolderItselfWhereItIsALink) {
  const std::string data = base + "/linked-data";
  EXPECT_EQ(resolve(data, "projects/main/project.json"), data + "/projects/main/project.json");
  // The folder's real path is accepted as well as the linked one, so both sides have to be
  // compared after following links. A link inside that leads out is still refused.
  EXPECT_EQ(resolve(data, base + "/data/projects/main/project.json", false), base + "/data/projects/main/project.json");
  EXPECT_EQ(resolve(data, "out/secret.txt"), "refused: forbidden path: " + data + "/out/secret.txt");
}

}  // namespace
