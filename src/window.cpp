/*
 * Builds the window around its web view, keeps that view on the page, and carries the desktop's
 * colour preference into the toolkit. The preference arrives through a chain of callbacks: the
 * session bus is fetched, changes are subscribed to, and the present value is read. Both the reply
 * and later signals end in the same function, which sets the toolkit's global settings. Only the
 * first callback uses the ColorScheme object, whose destructor cancels what is still pending.
 */
#include "window.h"

#include <utility>

#include "page_server.h"

namespace tessaline {

namespace {

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* settings_interface = "org.freedesktop.portal.Settings";
constexpr const char* appearance = "org.freedesktop.appearance";

// No compositing: without a GPU the accelerated path delays the first painted frame by seconds,
// and a text page gains nothing from it with one.
WebKitSettings* engine_settings() {
  return webkit_settings_new_with_settings("hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER,
                                           nullptr);
}

void apply_color_scheme(GVariant* value) {
  // The portal wraps the value in one or two variants: 0 no preference, 1 dark, 2 light.
  g_autoptr(GVariant) inner = g_variant_ref(value);
  // However many wrappers there are, the loop peels them off; after each swap the old outer value
  // is released as next leaves scope.
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    g_autoptr(GVariant) next = g_variant_get_variant(inner);
    std::swap(inner, next);
  }
  if (!g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) return;
  // Only 1 turns the dark theme on; 0 and 2 both turn it off.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", g_variant_get_uint32(inner) == 1,
               nullptr);
}

}  // namespace

MainWindow create_main_window(const WindowConfig& config, const WindowIcon& icon, WebKitWebContext* web,
                              WebKitUserContentManager* content, bool controlled_by_automation) {
  g_autoptr(WebKitSettings) settings = engine_settings();
  // The context, content manager and automation flag can be set only at construction, hence
  // g_object_new with properties.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager", content,
                                            "settings", settings, "is-controlled-by-automation",
                                            controlled_by_automation, nullptr));
  // The web view's request is the window's true minimum inner size.
  gtk_widget_set_size_request(GTK_WIDGET(view), static_cast<int>(config.min_width),
                              static_cast<int>(config.min_height));

  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // The pixels are not copied, so icon.rgba must stay in place for as long as the pixbuf is in
  // use. A row is width * 4 bytes: 128 for an icon 32 pixels wide.
  g_autoptr(GBytes) pixels = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
  g_autoptr(GdkPixbuf) pixbuf =
      gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
  gtk_window_set_icon(window, pixbuf);
  // The window takes over the view's floating reference, so the returned view pointer is good only
  // while the window holds it. Neither widget is shown here.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  return {window, view};
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // FALSE leaves the decision, here one about a response, to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A new window is refused even for the page's own address, and so is a navigation without an
  // address.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri && is_page_address(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

ColorScheme::~ColorScheme() {
  // Cancelling makes a pending bus request finish with an error, so on_session_bus returns before
  // it touches this destroyed object.
  g_cancellable_cancel(cancellable_.get());
  if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

void ColorScheme::follow() { g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), on_session_bus, this); }

void on_session_bus(GObject*, GAsyncResult* result, gpointer scheme_data) {
  g_autoptr(GError) error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (!bus) return;  // no session bus: keep the toolkit's default
  auto& scheme = *static_cast<ColorScheme*>(scheme_data);
  scheme.bus_.reset(bus);
  // Subscribing before the read means that a change made while the read is under way is still
  // heard.
  scheme.subscription_ =
      g_dbus_connection_signal_subscribe(bus, portal_name, settings_interface, "SettingChanged", portal_path,
                                         appearance, G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, nullptr, nullptr);
  g_dbus_connection_call(bus, portal_name, portal_path, settings_interface, "Read",
                         g_variant_new("(ss)", appearance, "color-scheme"), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, scheme.cancellable_.get(), on_color_scheme_read, nullptr);
}

void on_color_scheme_read(GObject* bus, GAsyncResult* result, gpointer) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  // No reply means no portal, a reply of another type than "(v)", or a cancelled call; the theme
  // is left alone.
  if (!reply) return;
  g_autoptr(GVariant) value = g_variant_get_child_value(reply, 0);
  apply_color_scheme(value);
}

void on_setting_changed(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                        gpointer) {
  const char* group = nullptr;
  const char* key = nullptr;
  g_autoptr(GVariant) value = nullptr;
  // The two strings are borrowed from parameters and must not be freed, while value is a new
  // reference that g_autoptr drops.
  g_variant_get(parameters, "(&s&sv)", &group, &key, &value);
  // The subscription already filters on the group, but other keys in that group arrive here too.
  if (g_strcmp0(group, appearance) == 0 && g_strcmp0(key, "color-scheme") == 0) apply_color_scheme(value);
}

}  // namespace tessaline
