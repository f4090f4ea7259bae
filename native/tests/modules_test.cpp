// The loadable modules: found where the build put them, a clear error when
// one is missing, and the heavy libraries kept out of the command driver.
#include "platform/modules.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace kelvane {
namespace {

TEST(ModulesTest, OpensEachModuleAndFindsItsEntry) {
  for (auto [file, built, entry] : {
           std::array<const char*, 3>{"libkelvane-imaging.so", KELVANE_IMAGING_MODULE,
                                      "kelvane_imaging_entry"},
           std::array<const char*, 3>{"libkelvane-net.so", KELVANE_NET_MODULE, "kelvane_net_entry"},
       }) {
    auto address = open_module_entry(file, built, entry);
    ASSERT_TRUE(address.has_value()) << address.error();
    EXPECT_NE(*address, nullptr);
  }
}

TEST(ModulesTest, NamesWhatWasTriedWhenTheModuleIsMissing) {
  auto missing =
      open_module_entry("libkelvane-missing.so", "/nonexistent/libkelvane-missing.so", "entry");
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("/nonexistent/libkelvane-missing.so"), std::string::npos)
      << missing.error();

  auto no_symbol =
      open_module_entry("libkelvane-imaging.so", KELVANE_IMAGING_MODULE, "no_such_entry");
  ASSERT_FALSE(no_symbol.has_value());
  EXPECT_NE(no_symbol.error().find("no symbol no_such_entry"), std::string::npos)
      << no_symbol.error();
}

// The point of the modules: the driver starts without the image codecs and
// the HTTP client.
TEST(ModulesTest, TheDriverLinksNeitherLibvipsNorLibcurl) {
  std::string command = std::string("ldd ") + KELVANE_INVOKE_PATH;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) listing += buffer.data();
  ASSERT_EQ(pclose(pipe), 0) << listing;
  EXPECT_EQ(listing.find("libvips"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("libcurl"), std::string::npos) << listing;
}

}  // namespace
}  // namespace kelvane
