#include "close_guard.h"

namespace tessaline {

namespace {

// Long enough for a large project's pending writes, short enough that a hung page is not a trap.
constexpr guint close_bound_ms = 5000;

// A page that never offered the hook (still loading, or failed) has nothing to write.
constexpr const char* write_before_close = R"js(
const write = window.__tessalineWriteBeforeClose;
return write ? write() : true;
)js";

}  // namespace

CloseGuard::~CloseGuard() {
  if (asking_) g_cancellable_cancel(asking_.get());
  if (bound_) g_source_remove(bound_);
}

void CloseGuard::ask_page() {
  asking_.reset(g_cancellable_new());
  webkit_web_view_call_async_javascript_function(main_.view, write_before_close, -1, nullptr, nullptr, nullptr,
                                                 asking_.get(), on_page_written, this);
  bound_ = g_timeout_add(close_bound_ms, on_close_bound, this);
}

void CloseGuard::stay_open() {
  asking_.reset();
  g_source_remove(bound_);
  bound_ = 0;
}

void CloseGuard::close() {
  g_cancellable_cancel(asking_.get());
  if (bound_) g_source_remove(bound_);
  bound_ = 0;
  gtk_widget_destroy(GTK_WIDGET(main_.window));
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer guard_data) {
  auto& guard = *static_cast<CloseGuard*>(guard_data);
  // A repeated request while the page writes changes nothing: the bound already holds.
  if (!guard.asking_) guard.ask_page();
  return TRUE;
}

void on_page_written(GObject* view, GAsyncResult* result, gpointer guard_data) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) written =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto& guard = *static_cast<CloseGuard*>(guard_data);
  // A failed write keeps the window open with the failure on show; the page lets the next close go.
  if (written && jsc_value_is_boolean(written) && !jsc_value_to_boolean(written))
    guard.stay_open();
  else
    guard.close();
}

gboolean on_close_bound(gpointer guard_data) {
  auto& guard = *static_cast<CloseGuard*>(guard_data);
  guard.bound_ = 0;
  guard.close();
  return G_SOURCE_REMOVE;
}

}  // namespace tessaline
