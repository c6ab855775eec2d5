// The bridge from the page to the host's services: the page's `window.__tessalineHost.invoke`
// posts {cmd, args, key} as JSON text to a script message handler; each call is checked against the
// grant and answered by the service that owns the command, at once or later.
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gobject_ptr.h"
#include "grant.h"

namespace tessaline {

/** What the services work with: the file scope and the window that dialogs belong to. */
struct Host {
  FileScope scope;
  GtkWindow* window = nullptr;
};

struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};

/** One pending page call; it is answered exactly once, or with undefined when dropped unanswered. */
class Call {
 public:
  Call(JSCValue* message, WebKitScriptMessageReply* reply);

  /** Read a string argument; nothing when missing or not a string. */
  std::optional<std::string> string_arg(const char* name) const;
  /** Read any argument (undefined when missing). */
  JSCValue* arg(const char* name) const;

  void resolve_string(const std::string& value);
  void resolve_bool(bool value);
  void resolve_null();
  void resolve_undefined();
  void reject(const char* message);

 private:
  void resolve(JSCValue* value);
  JSCContext* js() const { return jsc_value_get_context(message_.get()); }

  GObjectPtr<JSCValue> message_;
  GObjectPtr<JSCValue> args_;
  std::unique_ptr<WebKitScriptMessageReply, ReplyUnref> reply_;
};

/** Answer one call; the handler owns the call and may answer it later. */
using Handler = void (*)(std::unique_ptr<Call> call, Host& host);

struct Command {
  std::string_view name;
  Handler handler;
};

/** A service: the script it places into the page before the page's own, and its commands. */
struct Service {
  std::string_view page_script;
  std::vector<Command> commands;
};

class Bridge {
 public:
  Bridge(const PermissionGrant& grant, std::string window_label, Host& host);

  void add(const Service& service);

  /** Register the message handler and place the bridge object and the services' scripts into the page. */
  void attach(WebKitUserContentManager* content) const;

  void set_view(WebKitWebView* view) { view_ = view; }

  static inline constexpr const char* channel = "tessaline";

 private:
  friend gboolean on_script_message(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer);

  const PermissionGrant& grant_;
  std::string window_label_;
  Host& host_;
  const std::string key_;  // what the bridge script of the page's own document sends with each call
  WebKitWebView* view_ = nullptr;
  std::vector<std::string_view> page_scripts_;
  std::map<std::string, Handler, std::less<>> handlers_;
};

/** Tell whether a call comes from the page's own document: the view shows the page's address and the
 *  call carries the key that only the bridge script of that document holds. */
bool from_page_document(const char* view_address, const char* sent_key, std::string_view page_key);

/** Check and dispatch one page call. */
gboolean on_script_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer bridge);

}  // namespace tessaline
