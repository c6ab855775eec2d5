// Closing the main window: the page first writes everything pending, within a bound, so that
// closing never loses what the writer typed and a hung page never keeps the window open.
#pragma once

#include <webkit2/webkit2.h>

#include "gobject_ptr.h"
#include "window.h"

namespace tessaline {

/** Holds a close request of the window until the page has written what is pending. */
class CloseGuard {
 public:
  explicit CloseGuard(const MainWindow& main) : main_(main) {}
  CloseGuard(const CloseGuard&) = delete;
  CloseGuard& operator=(const CloseGuard&) = delete;
  ~CloseGuard();

 private:
  friend gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer);
  friend void on_page_written(GObject*, GAsyncResult*, gpointer);
  friend gboolean on_close_bound(gpointer);

  void ask_page();
  void stay_open();
  void close();

  const MainWindow& main_;
  GObjectPtr<GCancellable> asking_;  // while the page's answer is awaited
  guint bound_ = 0;
};

/** Ask the page to write what is pending instead of closing at once; closes follow its answer. */
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer guard);
/** Close as the page answers, unless it tells of a failed write. */
void on_page_written(GObject* view, GAsyncResult* result, gpointer guard);
/** Close once the bound has passed without an answer. */
gboolean on_close_bound(gpointer guard);

}  // namespace tessaline
