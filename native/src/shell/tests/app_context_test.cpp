// The compiled-in application context.
#include "shell/app_context.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelvane::shell {
namespace {

// The one-entry table passes through create_app_context unchanged; the window, package, scope and
// icon values are fixed inside it, so changing any of them means changing this test.
TEST(AppContextTest, CarriesTheWindowPackageAndIcon) {
  const std::uint8_t bytes[] = {1, 2};
  const AssetEntry entries[] = {{"/index.html", bytes}};
  AppContext ctx = create_app_context(AssetTable(entries));
  EXPECT_EQ(ctx.window.label, "main");
  EXPECT_EQ(ctx.window.title, "Kelvane");
  EXPECT_EQ(ctx.window.url, "index.html");
  EXPECT_EQ(ctx.window.width, 1280);
  EXPECT_EQ(ctx.window.height, 800);
  EXPECT_EQ(ctx.window.min_width, 900);
  EXPECT_EQ(ctx.window.min_height, 600);
  EXPECT_TRUE(ctx.window.center && ctx.window.resizable && ctx.window.decorations &&
              ctx.window.visible && ctx.window.focus && ctx.window.drag_drop_enabled);
  EXPECT_FALSE(ctx.window.fullscreen || ctx.window.maximized || ctx.window.always_on_top);
  EXPECT_EQ(ctx.package.name, "Kelvane");
  EXPECT_EQ(ctx.package.version.text(), "0.1.2");
  EXPECT_EQ(ctx.package.authors, "Dorvik Maker");
  EXPECT_EQ(ctx.package.description, "Kelvane \u2014 Local 3D & Laser Asset Manager");
  EXPECT_EQ(ctx.package.package_name, "kelvane");
  EXPECT_EQ(ctx.asset_scope, "**");
  EXPECT_EQ(ctx.icon.width, 32);
  EXPECT_EQ(ctx.icon.height, 32);
  // 4096 bytes is 32 × 32 pixels at four bytes (RGBA) each.
  EXPECT_EQ(ctx.icon.rgba.size(), 4096u);
  EXPECT_EQ(ctx.assets.entries().size(), 1u);
}

TEST(AppContextTest, ParsesVersionsStrictly) {
  Version v = parse_version("0.1.2");
  EXPECT_EQ(v.major, 0);
  EXPECT_EQ(v.minor, 1);
  EXPECT_EQ(v.patch, 2);
  EXPECT_EQ(parse_version("10.20.30").text(), "10.20.30");
  // Each rejected string lacks one of the three dot-separated runs of digits or adds something
  // before or after them; parse_version reports the refusal by throwing std::runtime_error, not
  // through a return value.
  for (const char* bad : {"", "0.1", "0.1.", "a.b.c", "0.1.2-beta", "-1.0.0", "0..2"})
    EXPECT_THROW(parse_version(bad), std::runtime_error) << bad;
}

}  // namespace
}  // namespace kelvane::shell
