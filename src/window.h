// The main window and its web view, and the desktop's light or dark preference.
#pragma once

#include <webkit2/webkit2.h>

#include "config.h"
#include "gobject_ptr.h"

namespace tessaline {

struct MainWindow {
  GtkWindow* window = nullptr;  // owned by the toolkit's list of toplevels until it is destroyed
  WebKitWebView* view = nullptr;
};

/** Make the main window from its settings, with a web view that never leaves the page. */
MainWindow create_main_window(const WindowConfig& config, const WindowIcon& icon, WebKitWebContext* web,
                              WebKitUserContentManager* content, bool controlled_by_automation);

/** Refuse every navigation away from the page's own origin (links, dropped files, new windows). */
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer);

/** Follows the desktop settings portal's colour scheme, on the session bus when there is one. */
class ColorScheme {
 public:
  ColorScheme() = default;
  ColorScheme(const ColorScheme&) = delete;
  ColorScheme& operator=(const ColorScheme&) = delete;
  ~ColorScheme();

  /** Ask the portal now and on every change; without a bus or portal the toolkit's default stays. */
  void follow();

 private:
  friend void on_session_bus(GObject*, GAsyncResult*, gpointer);
  GObjectPtr<GCancellable> cancellable_{g_cancellable_new()};
  GObjectPtr<GDBusConnection> bus_;
  guint subscription_ = 0;
};

void on_session_bus(GObject*, GAsyncResult* result, gpointer scheme);
void on_color_scheme_read(GObject* bus, GAsyncResult* result, gpointer);
void on_setting_changed(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                        gpointer);

}  // namespace tessaline
