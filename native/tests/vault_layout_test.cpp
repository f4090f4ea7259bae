/*
 * Checks the vault layout helpers: path functions that split a file name into name, lowercased
 * extension and stem and build stored names and folder paths, plus file-system helpers that report
 * a file's size as JSON and create model and project folders. LayoutFilesTest gives each test a
 * fresh temporary folder and removes the whole tree in TearDown. ResolveProjectDirTest builds on
 * it with a vault whose database is initialised before it is opened, so the projects, models and
 * project_models tables exist. The project tests read folder_path back through stored_folder to
 * see what resolve_project_dir wrote, and the images test links models to projects to see which
 * folder get_model_images_dir picks.
 */
#include "commands/vault_layout.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "db/row_readers.h"
#include "db/schema.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;

// The table pins the splitting rules. The last dot wins ("a.tar.gz" gives "gz"). A single leading
// dot starts no extension, but "..hidden" splits at its last dot into stem "." and extension
// "hidden". A trailing dot gives an empty extension and is dropped from the stem. Trailing "/" and
// "/." are ignored, while "..", "/", "" and "." give three empty parts. Extensions are lowercased
// with full case mapping, so one character can become several bytes.
TEST(VaultLayoutTest, FileNameParts) {
  struct Case {
    const char* path;
    const char* file_name;
    const char* extension;
    const char* stem;
  } cases[] = {
      {"/x/Dragon.STL", "Dragon.STL", "stl", "Dragon"},
      {"/x/README", "README", "", "README"},
      {"/x/.hidden", ".hidden", "", ".hidden"},
      {"/x/a.tar.gz", "a.tar.gz", "gz", "a.tar"},
      {"/x/name.", "name.", "", "name"},
      {"/x/..hidden", "..hidden", "hidden", "."},
      {"/x/dir/", "dir", "", "dir"},
      {"/x/part.obj//", "part.obj", "obj", "part"},
      {"/x/part.obj/.", "part.obj", "obj", "part"},
      {"/x/y/..", "", "", ""},
      {"/", "", "", ""},
      {"", "", "", ""},
      {".", "", "", ""},
      {"plain.SVG", "plain.SVG", "svg", "plain"},
      {"/x/Été.JPEG", "Été.JPEG", "jpeg", "Été"},
      {"/x/file.ÄÖ", "file.ÄÖ", "äö", "file"},
      // Full mapping: capital I with dot above becomes i + combining dot.
      {"/x/f.\xC4\xB0", "f.\xC4\xB0", "i\xCC\x87", "f"},
  };
  // SCOPED_TRACE tags every failure with its path, so one bad row among many can be told apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(file_name_of(c.path), c.file_name);
    EXPECT_EQ(extension_of(c.path), c.extension);
    EXPECT_EQ(stem_of(c.path), c.stem);
  }
}

// An empty extension still gets its dot ("id."), and folder paths put models/ or projects/ under
// the vault root.
TEST(VaultLayoutTest, StoredNamesAndFolders) {
  EXPECT_EQ(stored_file_name("id", "stl"), "id.stl");
  EXPECT_EQ(stored_file_name("id", ""), "id.");
  EXPECT_EQ(model_folder_path("/v", "m1"), "/v/models/m1");
  EXPECT_EQ(default_project_folder_path("/v", "p1"), "/v/projects/p1");
}

class LayoutFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so tmpl holds the created folder's name once it
    // succeeds.
    char tmpl[] = "/tmp/kelvane-layout-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // remove_all clears everything a test made, including the symlink, without touching what a link
  // points to.
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

TEST_F(LayoutFilesTest, MetadataHoldsTheFileSize) {
  // The temporary stream is flushed and closed at the end of the statement, so all 512 bytes are
  // on disk before the size is read.
  std::ofstream(dir_ + "/f", std::ios::binary) << std::string(512, 'x');
  std::ofstream(dir_ + "/empty", std::ios::binary);
  fs::create_symlink(dir_ + "/f", dir_ + "/link");
  EXPECT_EQ(file_size_metadata(dir_ + "/f"), "{\"file_size\":512}");
  // The link reports its target's 512 bytes, so the size is taken through the link, and a missing
  // file gives 0 rather than an error.
  EXPECT_EQ(file_size_metadata(dir_ + "/link"), "{\"file_size\":512}");
  EXPECT_EQ(file_size_metadata(dir_ + "/empty"), "{\"file_size\":0}");
  EXPECT_EQ(file_size_metadata(dir_ + "/missing"), "{\"file_size\":0}");
}

TEST_F(LayoutFilesTest, ModelFolderMakesItsThreeSubFolders) {
  auto folder = create_model_folder(dir_, "m1");
  ASSERT_TRUE(folder.has_value()) << folder.error();
  EXPECT_EQ(folder->files, dir_ + "/models/m1/files");
  for (const char* sub : {"files", "images", "documentation"}) {
    EXPECT_TRUE(fs::is_directory(dir_ + "/models/m1/" + sub)) << sub;
  }
  // A plain file where the folder must go: documentation fails quietly,
  // files fails with the file system's text.
  std::ofstream(dir_ + "/models/m2");
  // models/m2 already exists as a plain file, so its subfolders can't be made under it.
  auto blocked = create_model_folder(dir_, "m2");
  ASSERT_FALSE(blocked.has_value());
  // The error is only the file system's message, with no path added.
  EXPECT_EQ(blocked.error(), "Not a directory (os error 20)");
}

class ResolveProjectDirTest : public LayoutFilesTest {
 protected:
  void SetUp() override {
    // The base SetUp has to run first, because dir_ must exist before the vault goes inside it.
    LayoutFilesTest::SetUp();
    vault_ = dir_ + "/vault";
    fs::create_directories(vault_ + "/db");
    ASSERT_TRUE(db::initialize_database(vault_ + "/db/vault.db").has_value());
    auto opened = db::Database::open(vault_ + "/db/vault.db");
    ASSERT_TRUE(opened.has_value());
    // db_ is an optional, so the fixture exists before the database is opened and is filled only
    // once open succeeds.
    db_.emplace(std::move(*opened));
  }
  // Passing nullopt leaves the project without a folder, which the next test handles alongside an
  // empty string.
  void add_project(const std::string& id, std::optional<std::string> folder) {
    ASSERT_TRUE(db::execute(*db_,
                            "INSERT INTO projects (id, name, created_at, folder_path) "
                            "VALUES (?1, 'p', 't', ?2)",
                            id, folder)
                    .has_value());
  }
  std::optional<std::string> stored_folder(const std::string& id) {
    auto v = db::query_one(
        *db_, "SELECT folder_path FROM projects WHERE id = ?1",
        [](const db::Statement& row) { return row.optional_text(0); }, id);
    // With no value in v the answer is nullopt; otherwise it is the column as optional_text read
    // it, so an unassigned folder and a missing row look the same here.
    return v ? *v : std::nullopt;
  }
  std::string vault_;
  std::optional<db::Database> db_;
};

// NULL and "" both count as unassigned: each gets vault/projects/<id>, written back to its row,
// with its three subfolders made.
TEST_F(ResolveProjectDirTest, AssignsTheDefaultFolderToProjectsWithout) {
  add_project("p-null", std::nullopt);
  add_project("p-empty", "");
  for (const char* id : {"p-null", "p-empty"}) {
    SCOPED_TRACE(id);
    auto folder = resolve_project_dir(*db_, vault_, id);
    ASSERT_TRUE(folder.has_value()) << folder.error();
    EXPECT_EQ(*folder, vault_ + "/projects/" + id);
    EXPECT_EQ(stored_folder(id), *folder);
    for (const char* sub : {"files", "images", "documentation"}) {
      EXPECT_TRUE(fs::is_directory(*folder + "/" + sub)) << sub;
    }
  }
}

// A stored path is kept exactly, even outside the vault and containing a space, and its missing
// parent "elsewhere" is created along with it.
TEST_F(ResolveProjectDirTest, RecreatesAStoredFolderUnchanged) {
  std::string custom = dir_ + "/elsewhere/My Project";
  add_project("p1", custom);
  auto folder = resolve_project_dir(*db_, vault_, "p1");
  ASSERT_TRUE(folder.has_value()) << folder.error();
  EXPECT_EQ(*folder, custom);
  EXPECT_TRUE(fs::is_directory(custom + "/images"));
  EXPECT_EQ(stored_folder("p1"), custom);
}

TEST_F(ResolveProjectDirTest, Failures) {
  // An unknown id fails with the database's text before any folder is made, so not even
  // vault/projects appears.
  auto missing = resolve_project_dir(*db_, vault_, "nope");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "Query returned no rows");
  EXPECT_FALSE(fs::exists(vault_ + "/projects"));

  // The default folder can't be made: its path is stored all the same.
  std::ofstream(vault_ + "/projects");
  add_project("p2", std::nullopt);
  // vault/projects is a plain file, so the folder can't be created, yet the row already holds the
  // default path: it is stored before the folders are made.
  auto blocked = resolve_project_dir(*db_, vault_, "p2");
  ASSERT_FALSE(blocked.has_value());
  EXPECT_EQ(blocked.error(), "Not a directory (os error 20)");
  EXPECT_EQ(stored_folder("p2"), vault_ + "/projects/p2");
}

TEST_F(ResolveProjectDirTest, ImagesDirFollowsTheFirstLinkWithAFolder) {
  add_project("with", dir_ + "/pf");
  add_project("without", "");
  // Each model row gets placeholder values in its required columns; a non-null project also adds a
  // project_models row whose id is the model id plus "-l".
  auto link = [&](const char* model, const char* project) {
    ASSERT_TRUE(db::execute(*db_,
                            "INSERT INTO models (id, name, category, extension, "
                            "original_filename, file_path, created_at, updated_at) "
                            "VALUES (?1, 'n', 'OTHER', '', '', '', 't', 't')",
                            std::string(model))
                    .has_value());
    if (project) {
      ASSERT_TRUE(db::execute(*db_,
                              "INSERT INTO project_models (id, project_id, model_id) "
                              "VALUES (?1, ?2, ?3)",
                              std::string(model) + "-l", std::string(project), std::string(model))
                      .has_value());
    }
  };
  link("m-linked", "with");
  link("m-empty", "without");
  link("m-alone", nullptr);
  // A project with a non-empty folder sends the model's images to <folder>/images.
  EXPECT_EQ(get_model_images_dir(*db_, "m-linked", vault_), dir_ + "/pf/images");
  // An empty folder_path counts as no folder, so the vault's model folder is used, not
  // projects/without.
  EXPECT_EQ(get_model_images_dir(*db_, "m-empty", vault_), vault_ + "/models/m-empty/images");
  EXPECT_EQ(get_model_images_dir(*db_, "m-alone", vault_), vault_ + "/models/m-alone/images");
  // A model id with no row still gets the model-folder path, with no error.
  EXPECT_EQ(get_model_images_dir(*db_, "no-row", vault_), vault_ + "/models/no-row/images");
}

}  // namespace
}  // namespace kelvane
