#include "call_message.h"

#include <string_view>

#include "grant.h"

namespace tessaline {

namespace {

// Whether the JSON text nests arrays and objects no deeper than the limit; strings are skipped.
bool nests_within(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char each = text[at];
    if (in_string) {
      if (each == '\\')
        ++at;
      else if (each == '"')
        in_string = false;
    } else if (each == '"') {
      in_string = true;
    } else if (each == '[' || each == '{') {
      if (++depth > limit) return false;
    } else if (each == ']' || each == '}') {
      --depth;
    }
  }
  return true;
}

std::nullopt_t refuse(GError** error, const char* message) {
  g_set_error_literal(error, TESSALINE_HOST_ERROR, 0, message);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> string_value(JSCValue* value) {
  if (!value || !jsc_value_is_string(value)) return std::nullopt;
  g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(value);
  gsize length = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &length));
  return std::string(data ? data : "", length);
}

std::optional<PostedCall> read_call(JSCValue* posted, GError** error) {
  const auto text = string_value(posted);
  // A NUL would end the text early, and what came before it might read as another call.
  if (!text || text->find('\0') != std::string::npos) return refuse(error, "a call must name its operation");
  // The engine would build every level in the host before anything could look at it.
  if (!nests_within(*text, max_call_depth)) {
    g_set_error(error, TESSALINE_HOST_ERROR, 0, "a call may nest at most %d levels deep", max_call_depth);
    return std::nullopt;
  }
  JSCContext* context = jsc_value_get_context(posted);
  GObjectPtr<JSCValue> message(jsc_value_new_from_json(context, text->c_str()));
  jsc_context_clear_exception(context);
  if (!message || !jsc_value_is_object(message.get())) return refuse(error, "a call must name its operation");
  g_autoptr(JSCValue) command = jsc_value_object_get_property(message.get(), "cmd");
  auto name = string_value(command);
  if (!name) return refuse(error, "a call must name its operation");
  return PostedCall{std::move(message), std::move(*name)};
}

}  // namespace tessaline
