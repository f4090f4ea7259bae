// How the web process paints the page: on the GPU (the engine's default) or
// on the CPU. Without a GPU the engine's GPU path runs on Mesa's software
// rasterizer, which keeps every layer's textures and its caches in the web
// process's own memory and is slower than painting on the CPU directly; so on
// such a machine the shell asks for CPU painting. WebGL (previews and
// thumbnails) draws on the rasterizer either way.
#pragma once

#include <filesystem>
#include <string_view>

namespace kelvane::shell {

// The engine's switch, read by the web process at its start.
inline constexpr const char* kCpuPaintingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Whether GL would be software here: no render node under `dri_dir`
// (/dev/dri), or Mesa told to use its software rasterizer
// (`always_software`: LIBGL_ALWAYS_SOFTWARE's value, empty when unset).
bool gl_is_software(const std::filesystem::path& dri_dir, std::string_view always_software);

// Sets kCpuPaintingVariable for the web process when GL is software, unless
// the user has set it already. Call before the web process starts.
void choose_painting();

}  // namespace kelvane::shell
