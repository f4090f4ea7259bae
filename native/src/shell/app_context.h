// The application context: the compiled-in description with which the shell
// opens its window (configuration, package information, default icon, the
// permission grant and the embedded assets). Built once on the context thread
// before the shell starts, then only read. Pure data (no GTK).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shell/asset_table.h"

namespace kelvane::shell {

struct WindowConfig {
  std::string label;
  std::string title;
  std::string url;                    // the start document; "index.html" means the root address
  int width = 0, height = 0;          // inner size, logical pixels
  int min_width = 0, min_height = 0;  // no maximum
  bool center = false, resizable = false, maximizable = false, minimizable = false,
       closable = false, decorations = false, visible = false, focus = false, fullscreen = false,
       maximized = false, always_on_top = false, drag_drop_enabled = false;
};

struct Version {
  int major = 0, minor = 0, patch = 0;
  std::string text() const;
};

struct PackageInfo {
  std::string name;  // product name
  Version version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct IconImage {
  int width = 0, height = 0;
  std::span<const std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

struct AppContext {
  std::string identifier;
  WindowConfig window;  // the one window, "main"
  PackageInfo package;
  IconImage icon;
  std::string asset_scope;  // the local-file scheme's path scope ("**")
  AssetTable assets;
};

// Builds the context from the compiled-in configuration, taking the asset
// table. Throws std::runtime_error when the configuration does not parse
// (cannot happen with the shipped constant data; start-up reports it).
AppContext create_app_context(AssetTable assets);

// Parses "major.minor.patch" (decimal, no leading sign). Throws
// std::runtime_error on any other text.
Version parse_version(std::string_view text);

// The default window icon decoded at build time (generated source).
IconImage default_window_icon();

// The configuration file's text, compiled in (generated source).
std::string_view configuration_text();

}  // namespace kelvane::shell
