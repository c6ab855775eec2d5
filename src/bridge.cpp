/*
 * Turns a message posted by the page into a call of a service's handler and carries the answer
 * back. Services have to be added before attach, which reads their scripts once and places them
 * behind the bridge script with this run's key. After that, on_script_message parses each message,
 * checks where it comes from and whether the grant allows it, and finds the handler by name. The
 * handler receives a Call with its own hold on the reply, so it may answer after the signal has
 * returned.
 */
#include "bridge.h"

#include "call_message.h"
#include "page_server.h"

#include <sys/random.h>

#include <array>

namespace tessaline {

namespace {

// Runs before the page's own scripts, only in the top frame of a document at the page's
// address: the page's only way to the host. Each call carries the key that only this script
// knows, because WebKit does not tell the host which frame posted a message, and every frame
// can post to the channel.
std::string bridge_script(std::string_view key) {
  // The key is pasted between single quotes without escaping, which works because it consists of
  // hex digits only.
  return R"js(
(() => {
  const key = ')js" +
         std::string(key) + R"js(';
  const channel = window.webkit.messageHandlers.tessaline;
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  // The call goes as JSON text: one string crosses to the host much faster than an object.
  const invoke = (cmd, args) => post(stringify({ cmd: String(cmd), args: args ?? {}, key }));
  Object.defineProperty(window, '__tessalineHost', { value: Object.freeze({ invoke }) });
})();
)js";
}

// A fresh key for this run, so no document can know it but the one the bridge script went into.
std::string random_key() {
  std::array<unsigned char, 16> bytes{};
  // A short read counts as failure too; g_error ends the program, so no bridge runs with a partly
  // filled key.
  if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
    g_error("no random bytes for the bridge key");
  std::string key;
  for (const unsigned char byte : bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    // High half first: the byte 0x3f becomes "3f", and 16 bytes make 32 characters.
    key += digits[byte >> 4];
    key += digits[byte & 15];
  }
  return key;
}

// Answers with an error; a NUL in it (from an operation's name) is written out, not cut off at.
void reply_error(WebKitScriptMessageReply* reply, std::string_view message) {
  webkit_script_message_reply_return_error_message(reply, printable(message).c_str());
}

}  // namespace

// A missing address or key refuses the call, and the null checks must come before the comparisons
// that read them.
bool from_page_document(const char* view_address, const char* sent_key, std::string_view page_key) {
  return view_address && is_page_address(view_address) && sent_key && page_key == sent_key;
}

// The grant and the host are kept by reference and must outlive the bridge.
Bridge::Bridge(const PermissionGrant& grant, std::string window_label, Host& host)
    : grant_(grant), window_label_(std::move(window_label)), host_(host), key_(random_key()) {}

// The extra reference on the reply keeps it valid until this call is destroyed, however late the
// handler answers.
Call::Call(JSCValue* message, WebKitScriptMessageReply* reply)
    : message_(retain(message)),
      args_(jsc_value_object_get_property(message, "args")),
      reply_(webkit_script_message_reply_ref(reply)) {}

// The caller owns the returned value and must release it. Arguments that are not an object, such
// as a number, read as undefined for every name.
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

// The script is kept as a view, so its text must last until attach has run. If two services name
// the same command, emplace keeps the first handler.
void Bridge::add(const Service& service) {
  if (!service.page_script.empty()) page_scripts_.push_back(service.page_script);
  for (const auto& command : service.commands) handlers_.emplace(command.name, command.handler);
}

void Bridge::attach(WebKitUserContentManager* content) const {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, channel, nullptr);
  // The bridge script goes first, so that the services' scripts already find
  // window.__tessalineHost when they run.
  std::vector<std::string> scripts{bridge_script(key_)};
  scripts.insert(scripts.end(), page_scripts_.begin(), page_scripts_.end());
  const std::string page_pattern = std::string(page_origin) + "/*";
  // WebKit reads this list up to the null at its end.
  const char* const page_only[] = {page_pattern.c_str(), nullptr};
  for (const auto& script : scripts) {
    g_autoptr(WebKitUserScript) user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, page_only, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
  }
}

// Each path returns TRUE, which tells WebKit that the message is taken care of, even when the
// answer comes later.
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
  g_autoptr(JSCValue) key = jsc_value_object_get_property(call->message.get(), "key");
  // A key that is not a string becomes null and fails the origin check instead of being converted
  // to text.
  g_autofree char* sent_key = jsc_value_is_string(key) ? jsc_value_to_string(key) : nullptr;
  // Until set_view has run there is no address, and calls count as coming from elsewhere.
  const char* address = bridge.view_ ? webkit_web_view_get_uri(bridge.view_) : nullptr;
  const bool from_page = from_page_document(address, sent_key, bridge.key_);
  // The grant is checked before the lookup, so a refused call never reaches a handler.
  if (auto refusal = refuse_call(bridge.grant_, name, bridge.window_label_, from_page)) {
    reply_error(reply, *refusal);
    return TRUE;
  }
  const auto handler = bridge.handlers_.find(name);
  if (handler == bridge.handlers_.end()) {
    reply_error(reply, "Command " + name + " not found");
    return TRUE;
  }
  // Ownership of the call moves to the handler here, so nothing below may touch it.
  handler->second(std::make_unique<Call>(call->message.get(), reply), bridge.host_);
  return TRUE;
}

}  // namespace tessaline
