/*
 * Tests gl_is_software, which decides from a device folder and a Mesa override value whether GL
 * would run in software. Each test gets its own temporary folder, named from the random seed and
 * the test name. SetUp and TearDown both remove it, and make() fills it with one-byte files named
 * like device nodes.
 */
#include "shell/painting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kelvane::shell {
namespace {

namespace fs = std::filesystem;

class SoftwareGl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is only removed here, not created, so a test that never calls make() sees no
    // folder at all.
    dri_ = fs::temp_directory_path() /
           ("kelvane-dri-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dri_);
  }
  void TearDown() override { fs::remove_all(dri_); }
  void make(const char* name) {
    fs::create_directories(dri_);
    std::ofstream(dri_ / name).put('\0');
  }
  fs::path dri_;
};

TEST_F(SoftwareGl, NoDeviceFolderMeansSoftware) { EXPECT_TRUE(gl_is_software(dri_, "")); }

TEST_F(SoftwareGl, OnlyARenderNodeCountsAsAGpu) {
  // A display-only card (card0) cannot run GL for the web process.
  make("card0");
  EXPECT_TRUE(gl_is_software(dri_, ""));
  make("renderD128");
  EXPECT_FALSE(gl_is_software(dri_, ""));
}

TEST_F(SoftwareGl, MesaForcedToSoftwareWinsOverARenderNode) {
  make("renderD128");
  struct Case {
    const char* value;
    bool software;
  };
  for (const Case& c : {Case{"1", true}, Case{"true", true}, Case{"0", false}, Case{"false", false},
                        Case{"", false}}) {
    EXPECT_EQ(gl_is_software(dri_, c.value), c.software) << '"' << c.value << '"';
  }
}

}  // namespace
}  // namespace kelvane::shell
