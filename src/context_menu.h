// The web view's right-click menu, cut down to the editing entries: nothing in it navigates or
// reloads the page.
#pragma once

#include <webkit2/webkit2.h>

#include <span>
#include <vector>

namespace tessaline {

/** Tell whether an entry of the engine's menu stays: cut, copy, paste, select all and spelling. */
bool keeps_menu_action(WebKitContextMenuAction action);

/**
 * Choose which entries of a menu stay, given each entry's action (separators have none): the kept
 * actions, with a separator only where it parts two groups of them.
 */
std::vector<bool> kept_menu_entries(std::span<const WebKitContextMenuAction> actions);

/** Take the other entries out of the menu before it shows; show no menu when none is left. */
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer);

}  // namespace tessaline
