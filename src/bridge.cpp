#include "bridge.h"

#include "call_message.h"
#include "page_server.h"

namespace tessaline {

namespace {

// Runs before the page's own scripts: the page's only way to the host.
constexpr std::string_view bridge_script = R"js(
(() => {
  const channel = window.webkit.messageHandlers.tessaline;
  // The call goes as JSON text: one string crosses to the host much faster than an object.
  const invoke = (cmd, args) => channel.postMessage(JSON.stringify({ cmd: String(cmd), args: args ?? {} }));
  Object.defineProperty(window, '__tessalineHost', { value: Object.freeze({ invoke }) });
})();
)js";

// Answers with an error; a NUL in it (from an operation's name) is written out, not cut off at.
void reply_error(WebKitScriptMessageReply* reply, std::string_view message) {
  webkit_script_message_reply_return_error_message(reply, printable(message).c_str());
}

}  // namespace

Call::Call(JSCValue* message, WebKitScriptMessageReply* reply)
    : message_(retain(message)),
      args_(jsc_value_object_get_property(message, "args")),
      reply_(webkit_script_message_reply_ref(reply)) {}

JSCValue* Call::arg(const char* name) const {
  if (!jsc_value_is_object(args_.get())) return jsc_value_new_undefined(js());
  return jsc_value_object_get_property(args_.get(), name);
}

std::optional<std::string> Call::string_arg(const char* name) const {
  g_autoptr(JSCValue) value = arg(name);
  return string_value(value);
}

void Call::resolve(JSCValue* value) { webkit_script_message_reply_return_value(reply_.get(), value); }

void Call::resolve_string(const std::string& value) {
  g_autoptr(JSCValue) result = jsc_value_new_string(js(), value.c_str());
  resolve(result);
}

void Call::resolve_bool(bool value) {
  g_autoptr(JSCValue) result = jsc_value_new_boolean(js(), value);
  resolve(result);
}

void Call::resolve_null() {
  g_autoptr(JSCValue) result = jsc_value_new_null(js());
  resolve(result);
}

void Call::resolve_undefined() {
  g_autoptr(JSCValue) result = jsc_value_new_undefined(js());
  resolve(result);
}

void Call::reject(const char* message) { webkit_script_message_reply_return_error_message(reply_.get(), message); }

void Bridge::add(const Service& service) {
  if (!service.page_script.empty()) page_scripts_.push_back(service.page_script);
  for (const auto& command : service.commands) handlers_.emplace(command.name, command.handler);
}

void Bridge::attach(WebKitUserContentManager* content) const {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, channel, nullptr);
  std::vector<std::string_view> scripts{bridge_script};
  scripts.insert(scripts.end(), page_scripts_.begin(), page_scripts_.end());
  for (const auto script : scripts) {
    g_autoptr(WebKitUserScript) user_script =
        webkit_user_script_new(std::string(script).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
  }
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* posted, WebKitScriptMessageReply* reply,
                           gpointer bridge_data) {
  auto& bridge = *static_cast<Bridge*>(bridge_data);
  g_autoptr(GError) error = nullptr;
  const auto call = read_call(posted, &error);
  if (!call) {
    reply_error(reply, error->message);
    return TRUE;
  }
  const std::string& name = call->name;
  // The message carries no sender origin: the view's current address tells which page is calling.
  const char* address = bridge.view_ ? webkit_web_view_get_uri(bridge.view_) : nullptr;
  const bool from_page = address && is_page_address(address);
  if (auto refusal = refuse_call(bridge.grant_, name, bridge.window_label_, from_page)) {
    reply_error(reply, *refusal);
    return TRUE;
  }
  const auto handler = bridge.handlers_.find(name);
  if (handler == bridge.handlers_.end()) {
    reply_error(reply, "Command " + name + " not found");
    return TRUE;
  }
  handler->second(std::make_unique<Call>(call->message.get(), reply), bridge.host_);
  return TRUE;
}

}  // namespace tessaline
