// The shell's web-process extension (libkelvane-page.so, loaded by WebKit in
// the web process from the folder the shell names). It gives the shell's own
// page the direct read of local files behind the bridge's readFile(path),
// which reads a whole file into an ArrayBuffer without the 8 KiB-a-message
// trip of a custom scheme's body.
//
// The function is defined only in the main frame of a document on
// kelvane://localhost, left on the window for the bridge script to take into
// its closure (see bridge.js), and checks at each call that the page is still
// on that origin. It applies the asset scope that the shell passes as the
// extension's start data, with the texts of asset:// (page_access.h).
//
// Reads run on the page's thread and block it for as long as they take: the
// engine's first write of the new buffer (its page faults dominate), read(2)
// from the page cache and one copy: 0.4 to 0.6 s for 100 MB measured on a
// busy machine; files above kMaxDirectRead (2 GiB, some seconds) are refused. Every buffer is
// allocated by the engine: wrapping memory of our own in an ArrayBuffer is refused by the engine.
// Everything runs on the web process's main thread.
//
// It also leaves release_freed_memory there, the same way (see there); it
// touches nothing of the page, so it needs no such check.
#include <malloc.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <string>

#include "shell/gobject_ptr.h"
#include "shell/page_access.h"
#include "shell/page_origin.h"

namespace kelvane::shell {
namespace {

constexpr std::uint64_t kMaxDirectRead = std::uint64_t{2} << 30;
constexpr const char* kHandOverName = "__KELVANE_DIRECT_READ__";
constexpr const char* kReleaseName = "__KELVANE_RELEASE_MEMORY__";

WebKitWebExtension* extension = nullptr;
std::string asset_scope;

struct PageRef {
  guint64 page_id;
};

// Throws `text` as an Error in the calling context; the function answers
// undefined and the caller sees the exception.
JSCValue* fail(JSCContext* context, const std::string& text) {
  jsc_context_throw(context, text.c_str());
  return nullptr;
}

// read_part(path, offset, scratch) => [file size, bytes read]: reads the file
// from `offset` into the Uint8Array `scratch`. The engine pins a buffer whose
// bytes our code has touched, and a pinned buffer can no longer be
// transferred to a worker; so the bridge reads into a scratch array and
// copies into a buffer of its own (bridge.js), which stays transferable.
JSCValue* read_part(JSCValue* path_value, JSCValue* offset_value, JSCValue* scratch,
                    gpointer data) {
  JSCContext* context = jsc_context_get_current();
  WebKitWebPage* page =
      webkit_web_extension_get_page(extension, static_cast<PageRef*>(data)->page_id);
  const char* page_uri = page ? webkit_web_page_get_uri(page) : nullptr;
  if (!page_uri || !is_own_page_address(page_uri))
    return fail(context, "readFile is not available on this page");
  if (!jsc_value_is_string(path_value) || !jsc_value_is_number(offset_value) ||
      !jsc_value_is_typed_array(scratch) ||
      jsc_value_typed_array_get_type(scratch) != JSC_TYPED_ARRAY_UINT8)
    return fail(context, "readFile expects a path");
  // Taken with its length: a NUL inside must reach the check, not cut the
  // path short there.
  std::string path;
  if (GBytesPtr bytes{jsc_value_to_string_as_bytes(path_value)}) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    if (data) path.assign(data, size);
  }
  double offset = jsc_value_to_double(offset_value);

  auto file = open_local_file(asset_scope, path);
  if (!file) return fail(context, file.error().text);
  if (file->size() > kMaxDirectRead)
    return fail(context, "File too large to read whole: " + path + " (" +
                             std::to_string(file->size()) + " bytes; at most " +
                             std::to_string(kMaxDirectRead) + ")");
  if (!(offset >= 0) || offset > static_cast<double>(file->size()))
    return fail(context, "readFile was given a bad offset");
  gsize room = 0;
  auto* bytes = static_cast<std::byte*>(jsc_value_typed_array_get_data(scratch, &room));
  auto read = read_at(*file, path, static_cast<std::uint64_t>(offset), {bytes, room});
  if (!read) return fail(context, read.error());

  return jsc_value_new_array(context, G_TYPE_DOUBLE, static_cast<double>(file->size()),
                             G_TYPE_DOUBLE, static_cast<double>(*read), G_TYPE_NONE);
}

// release_freed_memory(): hands the C heap's free pages back to
// the system. The engine's own allocator returns what it frees; the C heap
// does not. The GL rasterizer's buffers are allocated there, on the threads
// that draw, and a burst of drawing (the thumbnails of a library) leaves tens
// of megabytes free but still resident in those threads' arenas. Trimming
// walks the whole heap (about 10 ms after such a burst), so the page calls it
// once a burst is over, not as a matter of course.
void release_freed_memory(gpointer) { malloc_trim(0); }

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  const char* uri = webkit_frame_get_uri(frame);
  if (!uri || !is_own_page_address(uri)) return;
  GObjectPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
  GObjectPtr<JSCValue> function(jsc_value_new_function(
      context.get(), "readPart", G_CALLBACK(read_part), new PageRef{webkit_web_page_get_id(page)},
      [](gpointer p) { delete static_cast<PageRef*>(p); }, JSC_TYPE_VALUE, 3, JSC_TYPE_VALUE,
      JSC_TYPE_VALUE, JSC_TYPE_VALUE));
  GObjectPtr<JSCValue> release(jsc_value_new_function(context.get(), "releaseFreedMemory",
                                                      G_CALLBACK(release_freed_memory), nullptr,
                                                      nullptr, G_TYPE_NONE, 0));
  GObjectPtr<JSCValue> global(jsc_context_get_global_object(context.get()));
  // Configurable so that the bridge can take them off the window again.
  jsc_value_object_define_property_data(global.get(), kHandOverName,
                                        JSC_VALUE_PROPERTY_CONFIGURABLE, function.get());
  jsc_value_object_define_property_data(global.get(), kReleaseName, JSC_VALUE_PROPERTY_CONFIGURABLE,
                                        release.get());
}

}  // namespace
}  // namespace kelvane::shell

extern "C" __attribute__((visibility("default"))) void
webkit_web_extension_initialize_with_user_data(WebKitWebExtension* web_extension,
                                               const GVariant* data) {
  using namespace kelvane::shell;
  extension = web_extension;
  if (data && g_variant_is_of_type(const_cast<GVariant*>(data), G_VARIANT_TYPE_STRING))
    asset_scope = g_variant_get_string(const_cast<GVariant*>(data), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
