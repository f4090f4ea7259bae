// Owning handles of GLib objects, so that every way out of a function frees
// them. GObjectPtr<T> drops its reference with g_object_unref; Owned<T, Free>
// hands a pointer of any other kind to its own free function (GErrorPtr,
// GCharPtr for g_free'd text, GUriPtr, GBytesPtr, GVariantPtr). Move-only, as
// std::unique_ptr is; release() hands the pointer to a function that takes
// it over. Shell-only (GLib headers).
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

// A reference of its own to `object`, which the caller keeps holding.
template <typename T>
GObjectPtr<T> new_ref(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

// Calls `Free` on a pointer that is not null.
template <auto Free>
struct FreeWith {
  template <typename T>
  void operator()(T* pointer) const {
    if (pointer) Free(pointer);
  }
};
template <typename T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

using GErrorPtr = Owned<GError, g_error_free>;
using GCharPtr = Owned<char, g_free>;
using GUriPtr = Owned<GUri, g_uri_unref>;
using GBytesPtr = Owned<GBytes, g_bytes_unref>;
using GVariantPtr = Owned<GVariant, g_variant_unref>;

// Connects `handler` to `signal` of `instance` with `record` as its data, and
// ties the record's life to the connection: it is deleted when the handler
// goes, which is when the instance is disposed (a widget's destroy, a native
// dialog's last reference) or the handler is disconnected, answered or not.
// A signal emitted after that never reaches the freed record.
template <typename Record>
gulong connect_owned(gpointer instance, const char* signal, GCallback handler,
                     std::unique_ptr<Record> record) {
  return g_signal_connect_data(
      instance, signal, handler, record.release(),
      [](gpointer data, GClosure*) { delete static_cast<Record*>(data); }, GConnectFlags{});
}

}  // namespace kelvane::shell
