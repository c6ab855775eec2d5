// Owners for GLib and GObject references held beyond one scope (members, containers).
// Locals use g_autoptr / g_autofree directly.
#pragma once

#include <glib-object.h>

#include <memory>

namespace tessaline {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

/** Hold one reference to a GObject; releases it when the owner goes. */
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

/** Take a new reference to object and hold it. */
template <typename T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace tessaline
