#include "app.h"

#include <cstdlib>
#include <string>

#include "context_menu.h"

namespace tessaline {

Application::Application(Context context, const std::vector<Service>& services, Automation automation)
    : context_(std::move(context)),
      automation_(automation),
      host_{FileScope(app_data_folder(context_.config), context_.grant.file_scope)},
      page_server_{*context_.assets, context_.config.security.csp},
      bridge_(context_.grant, context_.config.windows.front().label, host_),
      web_(webkit_web_context_new()),
      content_(webkit_user_content_manager_new()) {
  webkit_web_context_set_cache_model(web_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_set_automation_allowed(web_.get(), automation_ == Automation::on);
  auto* security = webkit_web_context_get_security_manager(web_.get());
  const std::string scheme(page_scheme);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  for (const auto& service : services) bridge_.add(service);
  bridge_.attach(content_.get());
  main_ = create_main_window(context_.config.windows.front(), context_.icon, web_.get(), content_.get(),
                             automation_ == Automation::on);
  host_.window = main_.window;
  bridge_.set_view(main_.view);
  connect_signals();
}

void Application::connect_signals() {
  webkit_web_context_register_uri_scheme(web_.get(), std::string(page_scheme).c_str(), on_uri_scheme_request,
                                         &page_server_, nullptr);
  g_signal_connect(main_.window, "delete-event", G_CALLBACK(on_delete_event), &close_guard_);
  g_signal_connect(main_.window, "destroy", G_CALLBACK(on_window_destroy), nullptr);
  g_signal_connect(main_.view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  g_signal_connect(main_.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  const std::string message_signal = std::string("script-message-with-reply-received::") + Bridge::channel;
  g_signal_connect(content_.get(), message_signal.c_str(), G_CALLBACK(on_script_message), &bridge_);
  if (automation_ == Automation::on)
    g_signal_connect(web_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
}

void Application::run() {
  // Loading before the window shows lets the web process start while the window maps.
  const std::string address = std::string(page_origin) + "/" + context_.config.windows.front().url;
  webkit_web_view_load_uri(main_.view, address.c_str());
  gtk_widget_show_all(GTK_WIDGET(main_.window));
  color_scheme_.follow();
  gtk_main();
  std::exit(EXIT_SUCCESS);
}

void on_window_destroy(GtkWidget*, gpointer) { gtk_main_quit(); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer application) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), application);
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer application) {
  return static_cast<Application*>(application)->main_.view;
}

Builder& Builder::add_service(Service service) {
  services_.push_back(std::move(service));
  return *this;
}

namespace {

// The window draws without compositing (engine_settings), so neither the toolkit's GL nor the
// engine's DMA-BUF renderer would draw anything; yet starting either loads the GL driver, on a
// machine without a GPU its software rasteriser, about 0.1 s of the start each. The engine then
// hands its frames over in shared memory. Both are read once, before the toolkit and the engine
// start; a value set by the user is kept.
void skip_unused_gl() {
  g_setenv("GDK_GL", "disable", FALSE);
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

}  // namespace

std::unique_ptr<Application> Builder::build(Context context, Automation automation, GError** error) {
  skip_unused_gl();
  if (!gtk_init_check(nullptr, nullptr)) {
    g_set_error(error, TESSALINE_HOST_ERROR, 0, "cannot start the windowing toolkit: no display to open (DISPLAY=%s)",
                g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "");
    return nullptr;
  }
  return std::make_unique<Application>(std::move(context), services_, automation);
}

}  // namespace tessaline
