// The application builder and the application: the services, the page server, the bridge and
// the main window, run on the windowing event loop of the main thread.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

#include "bridge.h"
#include "close_guard.h"
#include "config.h"
#include "gobject_ptr.h"
#include "page_server.h"
#include "window.h"

namespace tessaline {

/** Whether WebKitWebDriver may drive the window (test builds only). */
enum class Automation { off, on };

class Application {
 public:
  Application(Context context, const std::vector<Service>& services, Automation automation);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /** Load the page, show the window and run the event loop; the process ends when the window closes. */
  [[noreturn]] void run();

  /** Give the main window, which later launches bring to the front. */
  GtkWindow* window() const { return main_.window; }

 private:
  friend void on_automation_started(WebKitWebContext*, WebKitAutomationSession*, gpointer);
  friend WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer);

  void connect_signals();

  Context context_;
  Automation automation_;
  Host host_;
  PageServer page_server_;
  Bridge bridge_;
  GObjectPtr<WebKitWebContext> web_;
  GObjectPtr<WebKitUserContentManager> content_;
  MainWindow main_;
  CloseGuard close_guard_{main_};
  ColorScheme color_scheme_;
};

class Builder {
 public:
  Builder& add_service(Service service);

  /** Build the application; fails when the windowing toolkit cannot start (no display). */
  std::unique_ptr<Application> build(Context context, Automation automation, GError** error);

 private:
  std::vector<Service> services_;
};

void on_window_destroy(GtkWidget*, gpointer);
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer application);
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer application);

}  // namespace tessaline
