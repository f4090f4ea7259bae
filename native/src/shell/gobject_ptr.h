// Owning handles of GLib objects, so that every way out of a function frees
// them: GObjectPtr<T> drops its reference with g_object_unref, GErrorPtr
// frees its error with g_error_free. Shell-only (GLib headers).
#pragma once

#include <glib-object.h>

#include <memory>

namespace kelvane::shell {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const {
    if (error) g_error_free(error);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace kelvane::shell
