// The right-click menu: which of the engine's entries stay, and where its separators go.
#include <gtest/gtest.h>

#include <vector>

#include "context_menu.h"

using namespace tessaline;

namespace {

// Checks the two decisions behind the right-click menu: whether a single action stays, and which
// positions of a whole menu stay. The first test asks keeps_menu_action about one action at a
// time. The parameterised suite feeds complete menus to kept_menu_entries, which answers with one
// bool per position, because a separator can be judged only by what stays around it. WebKit
// reports a separator as an item with no action, so the constant here stands for one in both kinds
// of test.
constexpr auto separator = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;

TEST(ContextMenu, KeepsOnlyTheEditingAndSpellingEntries) {
  for (auto action : {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
                      WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
                      WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
                      WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
                      WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR})
    EXPECT_TRUE(keeps_menu_action(action)) << action;
  // The separator is in the refused list too: on its own it is never worth keeping, and a caller
  // that wants separators has to go by the whole menu.
  for (auto action :
       {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, WEBKIT_CONTEXT_MENU_ACTION_STOP,
        WEBKIT_CONTEXT_MENU_ACTION_RELOAD, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN, WEBKIT_CONTEXT_MENU_ACTION_CUSTOM, separator})
    EXPECT_FALSE(keeps_menu_action(action)) << action;
}

// One menu and its expected answer. The two vectors run in parallel, so kept[i] tells whether
// menu[i] stays, and they must have the same length.
struct MenuCase {
  const char* what;
  std::vector<WebKitContextMenuAction> menu;
  std::vector<bool> kept;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MenuCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MenuCase& each, std::ostream* out) { *out << each.what; }

class MenuEntries : public testing::TestWithParam<MenuCase> {};

TEST_P(MenuEntries, KeepsEditingEntriesWithSeparatorsOnlyBetweenKeptGroups) {
  const auto& [what, menu, kept] = GetParam();
  EXPECT_EQ(kept_menu_entries(menu), kept);
}

// A separator stays when something kept stands on both sides, and a run of them shrinks to its
// first. In the link menu, position 6 follows Copy and stays, while 7 and 9 go although Select All
// at 10 is kept. In the editable field, position 6 goes because nothing after it is kept, which
// can be known only by looking ahead.
INSTANTIATE_TEST_SUITE_P(
    Menus, MenuEntries,
    testing::Values(
        MenuCase{"the page's background",
                 {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
                  WEBKIT_CONTEXT_MENU_ACTION_STOP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD},
                 {false, false, false, false}},
        MenuCase{"an editable field",
                 {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
                  WEBKIT_CONTEXT_MENU_ACTION_DELETE, separator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, separator,
                  WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, separator, WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS,
                  WEBKIT_CONTEXT_MENU_ACTION_UNICODE},
                 {true, true, true, false, true, true, false, false, false, false, false}},
        MenuCase{"a misspelt word",
                 {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, separator,
                  WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, separator,
                  WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_PASTE},
                 {true, true, true, true, true, true, true, true}},
        MenuCase{"a selection in a link, separators first and doubled",
                 {separator, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
                  separator, separator, WEBKIT_CONTEXT_MENU_ACTION_COPY, separator, separator,
                  WEBKIT_CONTEXT_MENU_ACTION_RELOAD, separator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, separator},
                 {false, false, false, false, false, true, true, false, false, false, true, false}},
        MenuCase{"no entries", {}, {}}));

}  // namespace
