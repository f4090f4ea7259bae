// import_model and import_file_to_project through the command driver.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vips/vips8>

#include "db/database.h"
#include "db/row_readers.h"
#include "driver_harness.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::err;
using testing::ok;

// The fixture wraps the import commands, queries the vault database and makes test pictures with
// libvips. home_, src_, db() and vault() come from the base fixture.
class ImportTest : public testing::VaultTest {
 protected:
  // Extra arguments are sent alongside filePath. filePath is set last, so it replaces any filePath
  // already in extra.
  json import(const std::string& path, json extra = json::object()) {
    extra["filePath"] = path;
    return testing::invoke(home_.path(), "import_model", extra);
  }
  json import_to(const std::string& project, const std::string& path) {
    return testing::invoke(home_.path(), "import_file_to_project",
                           {{"projectId", project}, {"filePath", path}});
  }
  int64_t count(const std::string& sql) {
    auto d = db();
    auto n = db::query_one(d, sql, [](const db::Statement& r) { return r.integer(0); });
    // A missing row gives -1, which no COUNT result can be, so a failed query can't pass for a
    // count.
    return n ? *n : -1;
  }
  // folder binds as ?2, so a test can store either an empty string or a real path in folder_path.
  void add_project(const std::string& id, std::optional<std::string> folder) {
    auto d = db();
    ASSERT_TRUE(db::execute(d,
                            "INSERT INTO projects (id, name, created_at, folder_path) "
                            "VALUES (?1, 'p', 't', ?2)",
                            id, folder)
                    .has_value());
  }
  std::optional<std::string> project_folder(const std::string& id) {
    auto d = db();
    auto v = db::query_one(
        d, "SELECT folder_path FROM projects WHERE id = ?1",
        [](const db::Statement& r) { return r.optional_text(0); }, id);
    // A missing row and a NULL column both come back as nullopt.
    return v ? *v : std::nullopt;
  }
  static void make_picture(const std::string& path, int w, int h) {
    // VIPS_INIT returns nonzero on failure. FAIL() records the failure and returns from this
    // helper only.
    if (VIPS_INIT("import_test") != 0) FAIL();
    // Makes a black three-band image of the given size. The extension in path decides the format
    // libvips writes.
    vips::VImage::black(w, h, vips::VImage::option()->set("bands", 3)).write_to_file(path.c_str());
  }
};

TEST_F(ImportTest, RecordsTheNamePartsOfTheFile) {
  struct Case {
    const char* file;
    const char* extension;
    const char* name;
    const char* category;
  } cases[] = {
      {"Dragon.STL", "stl", "Dragon", "THREE_D"}, {"README", "", "README", "OTHER"},
      {".hidden", "", ".hidden", "OTHER"},        {"a.tar.gz", "gz", "a.tar", "OTHER"},
      {"trailing.", "", "trailing", "OTHER"},     {"Sign.SVG", "svg", "Sign", "LASER_VECTOR"},
  };
  // Per the table, only the last dot splits the name, a leading dot doesn't count as one, a
  // trailing dot is dropped from the name, and the extension is lowercased. For example,
  // Dragon.STL gives name Dragon and extension stl, and a.tar.gz gives a.tar and gz.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    testing::write_file(src_ + "/" + c.file, std::string(512, 'x'));
    json m = ok(import(src_ + "/" + c.file));
    const std::string id = m["id"];
    EXPECT_EQ(m["extension"], c.extension);
    EXPECT_EQ(m["original_filename"], c.file);
    EXPECT_EQ(m["name"], c.name);
    EXPECT_EQ(m["category"], c.category);
    EXPECT_EQ(m["maker_category"], "other");
    EXPECT_TRUE(m["description"].is_null());
    EXPECT_TRUE(m["project_id"].is_null());
    EXPECT_TRUE(m["thumbnail_path"].is_null());
    // metadata holds JSON text with the byte count, 512 here.
    EXPECT_EQ(m["metadata"], "{\"file_size\":512}");
    EXPECT_EQ(m["created_at"], m["updated_at"]);
    // The stored copy is named after the model id plus the lowercased extension. README gives id +
    // "." with nothing after the dot.
    const std::string stored =
        vault() + "/models/" + id + "/files/" + id + "." + std::string(c.extension);
    EXPECT_EQ(m["file_path"], stored);
    EXPECT_EQ(testing::read_file(stored), std::string(512, 'x'));
    // A documentation folder and an images folder are made next to files for every model.
    EXPECT_TRUE(testing::is_dir(vault() + "/models/" + id + "/documentation"));
    EXPECT_TRUE(testing::is_dir(vault() + "/models/" + id + "/images"));
  }
  // Each pass of the loop adds one row, so six in all.
  EXPECT_EQ(count("SELECT COUNT(*) FROM models"), 6);
}

TEST_F(ImportTest, TakesTheArgumentsAsSent) {
  testing::write_file(src_ + "/part.obj", "o");
  // An empty name and an arbitrary makerCategory are stored exactly as sent.
  json sent = ok(import(src_ + "/part.obj",
                        {{"name", ""}, {"description", "d"}, {"makerCategory", "spaceship"}}));
  EXPECT_EQ(sent["name"], "");
  EXPECT_EQ(sent["description"], "d");
  EXPECT_EQ(sent["maker_category"], "spaceship");
  // A null name falls back to the file name without its extension.
  json absent = ok(import(src_ + "/part.obj", {{"name", nullptr}}));
  EXPECT_EQ(absent["name"], "part");
  auto d = db();
  // Reads the database directly to confirm the empty name was stored and not only echoed back.
  auto name = db::query_one(
      d, "SELECT name FROM models WHERE id = ?1", [](const db::Statement& r) { return r.text(0); },
      std::string(sent["id"]));
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(*name, "");
}

TEST_F(ImportTest, EmptyFilesAndPermissionBits) {
  testing::write_file(src_ + "/empty.stl", "");
  chmod((src_ + "/empty.stl").c_str(), 0640);
  json m = ok(import(src_ + "/empty.stl"));
  EXPECT_EQ(m["metadata"], "{\"file_size\":0}");
  struct stat st {};
  ASSERT_EQ(stat(std::string(m["file_path"]).c_str(), &st), 0);
  // The copy keeps the source's permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ImportTest, RasterPicturesGetAThumbnail) {
  make_picture(src_ + "/photo.JPG", 400, 200);
  json m = ok(import(src_ + "/photo.JPG"));
  const std::string id = m["id"];
  EXPECT_EQ(m["thumbnail_path"], vault() + "/models/" + id + "/images/" + id + ".png");
  vips::VImage t = vips::VImage::new_from_file(std::string(m["thumbnail_path"]).c_str());
  // The 400x200 picture becomes a 256x128 PNG, 256 wide with its 2:1 ratio kept.
  EXPECT_EQ(t.width(), 256);
  EXPECT_EQ(t.height(), 128);
}

TEST_F(ImportTest, Failures) {
  // Nothing exists: nothing is made.
  EXPECT_EQ(err(import(src_ + "/missing.stl")), "File not found: " + src_ + "/missing.stl");
  EXPECT_EQ(err(import("")), "File not found: ");
  // A failed existence check creates no model folder.
  EXPECT_TRUE(fs::is_empty(vault() + "/models"));

  // A folder passes the existence check, then fails to copy, leaving an
  // empty model folder.
  fs::create_directories(src_ + "/folder.stl");
  // Copy errors carry the prefix "Copy failed: ".
  EXPECT_EQ(err(import(src_ + "/folder.stl")),
            "Copy failed: the source path is neither a regular file nor a symlink to a regular "
            "file");
  int folders = 0;
  for (const auto& e : fs::directory_iterator(vault() + "/models")) {
    ++folders;
    EXPECT_TRUE(fs::is_empty(e.path() / "files"));
    EXPECT_TRUE(fs::is_directory(e.path() / "documentation"));
  }
  // Exactly one model folder is left by the failed copy, and no row goes with it.
  EXPECT_EQ(folders, 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM models"), 0);

  // The models folder is a plain file: the sub-folders can't be made.
  fs::remove_all(vault() + "/models");
  // With models replaced by a plain file, making folders fails with ENOTDIR, reported without any
  // prefix.
  testing::write_file(vault() + "/models", "");
  testing::write_file(src_ + "/a.stl", "a");
  EXPECT_EQ(err(import(src_ + "/a.stl")), "Not a directory (os error 20)");
  EXPECT_EQ(count("SELECT COUNT(*) FROM models"), 0);
}

TEST_F(ImportTest, IntoAProjectWithoutAFolder) {
  // An empty folder_path counts as no folder. The import assigns vault/projects/<id> and stores
  // that path.
  add_project("p1", "");
  testing::write_file(src_ + "/Gear.3MF", "gear");
  json m = ok(import_to("p1", src_ + "/Gear.3MF"));
  const std::string id = m["id"];
  const std::string folder = vault() + "/projects/p1";
  EXPECT_EQ(project_folder("p1"), folder);
  EXPECT_EQ(m["project_id"], "p1");
  EXPECT_EQ(m["file_path"], folder + "/files/" + id + ".3mf");
  EXPECT_EQ(testing::read_file(folder + "/files/" + id + ".3mf"), "gear");
  for (const char* sub : {"images", "documentation"})
    EXPECT_TRUE(testing::is_dir(folder + "/" + sub));
  // A project import makes no folder under models.
  EXPECT_FALSE(testing::exists(vault() + "/models/" + id));
  // The link row in project_models is written too.
  EXPECT_EQ(count("SELECT COUNT(*) FROM project_models WHERE project_id = 'p1'"), 1);
}

TEST_F(ImportTest, IntoAProjectWhoseFolderIsGone) {
  // The stored folder doesn't exist yet. The import makes it, parents included, and keeps the
  // stored path unchanged.
  const std::string folder = home_.path() + "/gone/Shelf";
  add_project("p2", folder);
  make_picture(src_ + "/pic.png", 100, 50);
  json m = ok(import_to("p2", src_ + "/pic.png"));
  const std::string id = m["id"];
  EXPECT_EQ(m["thumbnail_path"], folder + "/images/" + id + ".png");
  EXPECT_TRUE(testing::is_dir(folder + "/documentation"));
  EXPECT_EQ(project_folder("p2"), folder);
}

TEST_F(ImportTest, IntoAProjectFailures) {
  testing::write_file(src_ + "/a.stl", "a");
  // An unknown project fails with the database's no-rows text.
  EXPECT_EQ(err(import_to("nope", src_ + "/a.stl")), "Query returned no rows");
  // The file check comes first: with a missing file, the error names the file even though the
  // project is unknown.
  EXPECT_EQ(err(import_to("nope", src_ + "/missing")), "File not found: " + src_ + "/missing");
  // Neither failure creates a project folder.
  EXPECT_TRUE(fs::is_empty(vault() + "/projects"));

  // `files` is a plain file inside the project folder.
  const std::string folder = home_.path() + "/blocked";
  fs::create_directories(folder);
  // files is a regular file, so making it as a folder fails with EEXIST, while images is still
  // made.
  testing::write_file(folder + "/files", "");
  add_project("p3", folder);
  EXPECT_EQ(err(import_to("p3", src_ + "/a.stl")), "File exists (os error 17)");
  EXPECT_TRUE(testing::is_dir(folder + "/images"));

  // A folder as the file: the copy fails inside the project's files.
  add_project("p4", "");
  fs::create_directories(src_ + "/dir");
  EXPECT_EQ(err(import_to("p4", src_ + "/dir")),
            "Copy failed: the source path is neither a regular file nor a symlink to a regular "
            "file");
  // The assigned folder path stays stored even though the copy failed afterwards.
  EXPECT_EQ(project_folder("p4"), vault() + "/projects/p4");
  EXPECT_EQ(count("SELECT COUNT(*) FROM models"), 0);
}

}  // namespace
}  // namespace kelvane
