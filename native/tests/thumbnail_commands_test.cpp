// save_thumbnail and import_cover_image through the command driver.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/database.h"
#include "db/row_readers.h"
#include "driver_harness.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::err;
using testing::ok;

// The PNG data-URL prefix that save_thumbnail strips before decoding.
constexpr const char* kPng = "data:image/png;base64,";

// Runs save_thumbnail and import_cover_image through the driver against the fixture's home, and
// reads model rows straight from the vault database.
class PictureCommandsTest : public testing::VaultTest {
 protected:
  json save(const std::string& id, const std::string& data) {
    return testing::invoke(home_.path(), "save_thumbnail", {{"modelId", id}, {"base64Data", data}});
  }
  json cover(const std::string& id, const std::string& path) {
    return testing::invoke(home_.path(), "import_cover_image",
                           {{"modelId", id}, {"imagePath", path}});
  }
  // A model row stamped with a fixed updated_at.
  void add_model(const std::string& id) {
    auto d = db();
    // The fixed t0 stamp lets tests tell whether a command touched updated_at.
    ASSERT_TRUE(db::execute(d,
                            "INSERT INTO models (id, name, category, extension, original_filename, "
                            "file_path, created_at, updated_at) "
                            "VALUES (?1, 'n', 'THREE_D', 'stl', 'n.stl', '/f', 't0', 't0')",
                            id)
                    .has_value());
  }
  // Answers the row's thumbnail_path, which may be NULL, and its updated_at. A missing or
  // unreadable row is recorded as a test failure and answers an empty pair.
  std::pair<std::optional<std::string>, std::string> row(const std::string& id) {
    auto d = db();
    auto r = db::query_one(
        d, "SELECT thumbnail_path, updated_at FROM models WHERE id = ?1",
        [](const db::Statement& s)
            -> std::expected<std::pair<std::optional<std::string>, std::string>, std::string> {
          auto t = s.optional_text(0);
          auto u = s.text(1);
          if (!t || !u) return std::unexpected(std::string("bad row"));
          return std::pair{*t, *u};
        },
        id);
    EXPECT_TRUE(r.has_value());
    return r ? *r : std::pair<std::optional<std::string>, std::string>{};
  }
  // The picture folder used for a model that is not linked to a project with a folder.
  std::string images(const std::string& id) const { return vault() + "/models/" + id + "/images"; }
};

TEST_F(PictureCommandsTest, SavesDecodedThumbnails) {
  struct Case {
    std::string data;
    std::string bytes;
  } cases[] = {
      {std::string(kPng) + "SGVsbG8=", "Hello"},
      {"SGVsbG8=", "Hello"},
      {std::string(kPng) + kPng + "SGVsbG8=", "Hello"},
      {"data:image/jpeg;base64,/9j/", "\xff\xd8\xff"},
      {std::string(kPng) + "data:image/jpeg;base64,QQ==", "A"},
      {kPng, ""},
      {"", ""},
  };
  add_model("m1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    json path = ok(save("m1", c.data));
    EXPECT_EQ(path, images("m1") + "/m1.png");
    EXPECT_EQ(testing::read_file(images("m1") + "/m1.png"), c.bytes);
    EXPECT_TRUE(testing::exists(images("m1") + "/m1.png"));
    auto [thumb, updated] = row("m1");
    EXPECT_EQ(thumb, images("m1") + "/m1.png");
    EXPECT_EQ(updated, "t0");
  }
}

// The webp prefix is not stripped, so it reaches the decoder as data and fails. Whitespace,
// missing or inner padding, a bad length and a bad final symbol also fail. No file is written, and
// thumbnail_path stays NULL.
TEST_F(PictureCommandsTest, RejectsBadBase64AndWritesNothing) {
  struct Case {
    std::string data;
    const char* error;
  } cases[] = {
      {"data:image/webp;base64,SGVsbG8=", "Invalid symbol 58, offset 4."},
      {std::string(kPng) + "SGVsbG8", "Invalid padding"},
      {std::string(kPng) + "SGVs\nbG8=", "Invalid symbol 10, offset 4."},
      {std::string(kPng) + " SGVsbG8=", "Invalid symbol 32, offset 0."},
      {"SGVsbG8=SGVsbG8=", "Invalid symbol 61, offset 7."},
      {"SGVsbG8=S", "Invalid symbol 61, offset 7."},
      {"SGVsbG9vS", "Invalid input length: 9"},
      {"SGVsbG9=", "Invalid last symbol 57, offset 6."},
  };
  add_model("m2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(err(save("m2", c.data)), c.error);
    EXPECT_FALSE(testing::exists(images("m2") + "/m2.png"));
  }
  EXPECT_FALSE(row("m2").first.has_value());
}

// A new thumbnail overwrites the import's file in place and keeps the updated_at set by the
// import.
TEST_F(PictureCommandsTest, ReplacesTheImportThumbnail) {
  testing::write_file(src_ + "/part.stl", "solid");
  json m = ok(testing::invoke(home_.path(), "import_model", {{"filePath", src_ + "/part.stl"}}));
  const std::string id = m["id"];
  testing::write_file(images(id) + "/" + id + ".png", "old");
  EXPECT_EQ(ok(save(id, "bmV3")), images(id) + "/" + id + ".png");
  EXPECT_EQ(testing::read_file(images(id) + "/" + id + ".png"), "new");
  EXPECT_EQ(row(id).second, m["updated_at"]);
}

// Pictures go to <folder_path>/images when the model is linked to a project with a non-empty
// folder. An empty folder_path falls back to the vault's models folder.
TEST_F(PictureCommandsTest, PicturesGoToTheLinkedProjectFolder) {
  const std::string folder = home_.path() + "/proj";
  {
    auto d = db();
    ASSERT_TRUE(db::execute(d,
                            "INSERT INTO projects (id, name, created_at, folder_path) VALUES "
                            "('p1', 'p', 't', ?1), ('p2', 'q', 't', '')",
                            folder)
                    .has_value());
  }
  add_model("in-p1");
  add_model("in-p2");
  {
    auto d = db();
    ASSERT_TRUE(db::execute(d,
                            "INSERT INTO project_models (id, project_id, model_id) VALUES "
                            "('l1', 'p1', 'in-p1'), ('l2', 'p2', 'in-p2')")
                    .has_value());
  }
  EXPECT_EQ(ok(save("in-p1", "QQ==")), folder + "/images/in-p1.png");
  EXPECT_EQ(ok(save("in-p2", "QQ==")), images("in-p2") + "/in-p2.png");
  // No row at all: the file is still written and answered.
  EXPECT_EQ(ok(save("ghost", "QQ==")), images("ghost") + "/ghost.png");
  EXPECT_EQ(testing::read_file(images("ghost") + "/ghost.png"), "A");
}

// A cover is copied as <id>_cover.<ext> with the extension lowercased. It stamps a new updated_at
// and points thumbnail_path at the new file. A cover with another extension leaves the older file
// behind, and a source without an extension yields a name ending in a bare dot.
TEST_F(PictureCommandsTest, CoverPictures) {
  add_model("m3");
  testing::write_file(src_ + "/Cover.JPG", "jpeg bytes");
  testing::write_file(src_ + "/second.png", "png bytes");
  testing::write_file(src_ + "/noext", "raw");

  EXPECT_EQ(ok(cover("m3", src_ + "/Cover.JPG")), images("m3") + "/m3_cover.jpg");
  EXPECT_EQ(testing::read_file(images("m3") + "/m3_cover.jpg"), "jpeg bytes");
  auto [thumb, updated] = row("m3");
  EXPECT_EQ(thumb, images("m3") + "/m3_cover.jpg");
  EXPECT_NE(updated, "t0");

  EXPECT_EQ(ok(cover("m3", src_ + "/second.png")), images("m3") + "/m3_cover.png");
  EXPECT_TRUE(testing::exists(images("m3") + "/m3_cover.jpg"));
  EXPECT_EQ(row("m3").first, images("m3") + "/m3_cover.png");

  EXPECT_EQ(ok(cover("m3", src_ + "/noext")), images("m3") + "/m3_cover.");

  // Picking the stored cover itself again leaves it intact.
  EXPECT_EQ(ok(cover("m3", images("m3") + "/m3_cover.png")), images("m3") + "/m3_cover.png");
  EXPECT_EQ(testing::read_file(images("m3") + "/m3_cover.png"), "png bytes");
}

// A missing source or a folder given as the source fails before anything changes. No images folder
// is made, and updated_at stays t0.
TEST_F(PictureCommandsTest, CoverFailures) {
  add_model("m4");
  EXPECT_EQ(err(cover("m4", src_ + "/missing.jpg")), "Image not found: " + src_ + "/missing.jpg");
  EXPECT_FALSE(testing::exists(images("m4")));
  EXPECT_EQ(row("m4").second, "t0");
  fs::create_directories(src_ + "/folder.png");
  EXPECT_EQ(err(cover("m4", src_ + "/folder.png")),
            "Copy failed: the source path is neither a regular file nor a symlink to a regular "
            "file");
  EXPECT_EQ(row("m4").second, "t0");
}

// Model ids become path components. Empty ids, dot, dot-dot, slashes, absolute paths and an
// embedded NUL are rejected by both commands before any file is written, inside or outside the
// vault.
TEST_F(PictureCommandsTest, ModelIdsMustBeOnePlainComponent) {
  testing::write_file(src_ + "/c.png", "c");
  // The explicit length of 3 keeps the NUL inside the string, so it does not end after the a.
  const std::string ids[] = {"", ".", "..", "../../escape", "a/b", "/abs", std::string("a\0b", 3)};
  for (const auto& id : ids) {
    SCOPED_TRACE(id);
    EXPECT_EQ(err(save(id, "QQ==")), "Invalid model id: " + id);
    EXPECT_EQ(err(cover(id, src_ + "/c.png")), "Invalid model id: " + id);
  }
  EXPECT_TRUE(fs::is_empty(vault() + "/models"));
  EXPECT_FALSE(testing::exists(home_.path() + "/Documents/escape.png"));
  EXPECT_FALSE(testing::exists("/abs.png"));
}

}  // namespace
}  // namespace kelvane
