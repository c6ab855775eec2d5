// The call that the page posts to the bridge: JSON text of {cmd, args}, checked before the engine
// parses it, so that no message, however deep, large or malformed, can take the host down.
#pragma once

#include <jsc/jsc.h>

#include <optional>
#include <string>

#include "gobject_ptr.h"

namespace tessaline {

/** The deepest nesting of arrays and objects a call may have; the page's own calls need four. */
inline constexpr int max_call_depth = 64;

/** Read a string value whole, NUL characters included; nothing when the value is not a string. */
std::optional<std::string> string_value(JSCValue* value);

struct PostedCall {
  GObjectPtr<JSCValue> message;  // the parsed {cmd, args}
  std::string name;              // the operation, exactly as sent
};

/** Parse the posted call text; on refusal sets error and yields nothing. */
std::optional<PostedCall> read_call(JSCValue* posted, GError** error);

}  // namespace tessaline
