// create_app_context: turns the compiled-in configuration into the context.
#include "shell/app_context.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kelvane::shell {
namespace {

// Reads one dot-separated part as a non-negative decimal. The digit check turns away signs, spaces
// and empty parts (as in "1..3"), which from_chars for int would not all reject. from_chars still
// fails on a value too large for int, so "99999999999" also throws. Each failure quotes the whole
// text, not the part.
int parse_part(std::string_view part, std::string_view whole) {
  if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos)
    throw std::runtime_error("invalid version text: " + std::string(whole));
  int value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (part.empty() || ec != std::errc() || end != part.data() + part.size())
    throw std::runtime_error("invalid version text: " + std::string(whole));
  return value;
}

// Every key is required. A missing key makes at() throw json::out_of_range and a wrong kind makes
// get() throw json::type_error; create_app_context rewraps both as "configuration: ...". The keys
// are camelCase where the fields are snake_case.
WindowConfig read_window(const nlohmann::json& w) {
  WindowConfig c;
  c.label = w.at("label").get<std::string>();
  c.title = w.at("title").get<std::string>();
  c.url = w.at("url").get<std::string>();
  c.width = w.at("width").get<int>();
  c.height = w.at("height").get<int>();
  c.min_width = w.at("minWidth").get<int>();
  c.min_height = w.at("minHeight").get<int>();
  c.center = w.at("center").get<bool>();
  c.resizable = w.at("resizable").get<bool>();
  c.maximizable = w.at("maximizable").get<bool>();
  c.minimizable = w.at("minimizable").get<bool>();
  c.closable = w.at("closable").get<bool>();
  c.decorations = w.at("decorations").get<bool>();
  c.visible = w.at("visible").get<bool>();
  c.focus = w.at("focus").get<bool>();
  c.fullscreen = w.at("fullscreen").get<bool>();
  c.maximized = w.at("maximized").get<bool>();
  c.always_on_top = w.at("alwaysOnTop").get<bool>();
  c.drag_drop_enabled = w.at("dragDropEnabled").get<bool>();
  return c;
}

}  // namespace

// {1, 2, 3} gives "1.2.3".
std::string Version::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

Version parse_version(std::string_view text) {
  size_t a = text.find('.');
  size_t b = a == std::string_view::npos ? a : text.find('.', a + 1);
  if (a == std::string_view::npos || b == std::string_view::npos)
    throw std::runtime_error("invalid version text: " + std::string(text));
  return Version{parse_part(text.substr(0, a), text),
                 parse_part(text.substr(a + 1, b - a - 1), text),
                 parse_part(text.substr(b + 1), text)};
}

AppContext create_app_context(AssetTable assets) {
  nlohmann::json config;
  try {
    config = nlohmann::json::parse(configuration_text());
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("configuration: ") + e.what());
  }
  // The std::runtime_error from parse_version passes out unchanged, without the "configuration: "
  // prefix, because it is not a json exception. Only lookup and type errors are rewrapped.
  try {
    AppContext ctx;
    ctx.identifier = config.at("identifier").get<std::string>();
    const auto& windows = config.at("app").at("windows");
    if (windows.size() != 1) throw std::runtime_error("configuration: expected one window");
    ctx.window = read_window(windows.at(0));
    ctx.package.name = config.at("productName").get<std::string>();
    ctx.package.version = parse_version(config.at("version").get<std::string>());
    const auto& package = config.at("package");
    ctx.package.authors = package.at("authors").get<std::string>();
    ctx.package.description = package.at("description").get<std::string>();
    ctx.package.package_name = package.at("name").get<std::string>();
    ctx.icon = default_window_icon();
    const auto& scope = config.at("app").at("security").at("assetProtocol").at("scope");
    // Only the first entry of the scope list is kept; an empty list throws out_of_range through
    // at().
    ctx.asset_scope = scope.at(0).get<std::string>();
    // AssetTable holds a span, so the context refers to the generated data rather than copying it.
    ctx.assets = assets;
    return ctx;
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("configuration: ") + e.what());
  }
}

}  // namespace kelvane::shell
