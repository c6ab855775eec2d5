/*
 * Filters the engine's context menu in place, just before it would show. The handler turns the
 * menu into a list of actions, one per entry in the same order; a function without side effects
 * marks the positions that stay, and the handler removes the rest.
 */
#include "context_menu.h"

#include <cstdint>

namespace tessaline {

bool keeps_menu_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return true;
    // Whatever is not listed goes, so an action new to the engine stays out until it is added
    // above.
    default:
      return false;
  }
}

std::vector<bool> kept_menu_entries(std::span<const WebKitContextMenuAction> actions) {
  std::vector<bool> kept(actions.size(), false);
  // A separator stays only when a kept entry comes before it and another after it.
  constexpr std::size_t none = SIZE_MAX;
  // For separator, copy, separator, reload, separator, paste: 0 is skipped as nothing kept
  // precedes it, 2 is remembered, 4 is ignored, and paste marks 2, so 1, 2 and 5 stay.
  bool kept_before = false;
  std::size_t separator = none;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (actions[i] == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION) {
      if (kept_before && separator == none) separator = i;
    } else if (keeps_menu_action(actions[i])) {
      if (separator != none) kept[separator] = true;
      separator = none;
      kept_before = true;
      kept[i] = true;
    }
  }
  return kept;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  std::vector<WebKitContextMenuItem*> items;
  std::vector<WebKitContextMenuAction> actions;
  // Entries are gathered first and removed later, since removal changes the list this loop walks.
  for (GList* each = webkit_context_menu_get_items(menu); each; each = each->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(each->data);
    items.push_back(item);
    actions.push_back(webkit_context_menu_item_is_separator(item) ? WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                                                                  : webkit_context_menu_item_get_stock_action(item));
  }
  const auto kept = kept_menu_entries(actions);
  bool any_kept = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (kept[i])
      any_kept = true;
    else
      webkit_context_menu_remove(menu, items[i]);
  }
  // TRUE tells WebKit not to show the menu.
  return !any_kept;
}

}  // namespace tessaline
