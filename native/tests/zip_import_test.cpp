// extract_zip_to_project through the driver: archives built here with the
// test writer (and two from the shared corpus), checked on disk, in the
// answer and in the database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "db/database.h"
#include "db/statement.h"
#include "driver_harness.h"
#include "zip/test_zip_writer.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::TempHome;
using zip::testing::build_zip;
using zip::testing::TestEntry;

// A fixed project id, inserted in SetUp and used by default in extract.
constexpr const char* kProject = "11111111-2222-4333-8444-555555555555";

// A vault with one project whose folder is not assigned yet.
class ZipImport : public ::testing::Test {
 protected:
  void SetUp() override {
    // get_vault_path runs first so the vault and its database exist. The project row gets no
    // folder_path, so each import must assign one.
    testing::ok(testing::invoke(home_.path(), "get_vault_path"));
    auto db = db::Database::open(db_path());
    ASSERT_TRUE(db) << db.error();
    auto stmt = db->prepare(
        "INSERT INTO projects (id, name, created_at) VALUES (?1, 'P', "
        "'2024-01-01T00:00:00+00:00')");
    ASSERT_TRUE(stmt);
    ASSERT_TRUE(stmt->bind(kProject));
    ASSERT_TRUE(stmt->run());
  }

  std::string db_path() const { return home_.vault() + "/db/vault.db"; }
  // This is the default folder, vault/projects/<id>, that an import assigns to a project without a
  // folder.
  std::string project_dir() const { return home_.vault() + "/projects/" + kProject; }
  std::string files() const { return project_dir() + "/files"; }

  std::string write_zip(const std::vector<TestEntry>& entries) {
    // count_ gives each archive its own name (in1.zip, in2.zip, ...), so several imports in one
    // test don't overwrite each other.
    const std::string path = home_.path() + "/in" + std::to_string(++count_) + ".zip";
    testing::write_file(path, build_zip(entries));
    return path;
  }

  json extract(const std::string& zip_path, const std::string& project = kProject) {
    // The project argument is there so an unknown id can be tried.
    return testing::invoke(home_.path(), "extract_zip_to_project",
                           {{"projectId", project}, {"zipPath", zip_path}});
  }

  // model id -> file path of every model linked to the project.
  std::map<std::string, std::string> linked_models() {
    std::map<std::string, std::string> out;
    auto db = db::Database::open(db_path());
    auto stmt = db->prepare(
        "SELECT m.id, m.file_path FROM models m JOIN project_models pm ON pm.model_id = m.id "
        "WHERE pm.project_id = ?1");
    EXPECT_TRUE(stmt->bind(kProject));
    while (*stmt->step()) out[*stmt->text(0)] = *stmt->text(1);
    return out;
  }

  // Every path below `dir`, relative to it ("/" after folders).
  static std::set<std::string> tree(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      // A trailing "/" tells folders from files, and the set keeps the listing sorted so it can be
      // compared whole.
      out.insert(fs::relative(e.path(), dir).string() + (e.is_directory() ? "/" : ""));
    }
    return out;
  }

  TempHome home_;
  int count_ = 0;
};

TEST_F(ZipImport, EmptyArchiveCreatesFilesAndAnswersNothing) {
  // Even an empty archive makes the three project subfolders and answers an empty array.
  const json got = testing::ok(extract(write_zip({})));
  EXPECT_EQ(got, json::array());
  EXPECT_TRUE(testing::is_dir(files()));
  EXPECT_TRUE(testing::is_dir(project_dir() + "/images"));
  EXPECT_TRUE(testing::is_dir(project_dir() + "/documentation"));
}

// .txt and .pdf files are written out, but they get no model rows, so the answer and the links
// stay empty.
TEST_F(ZipImport, UnrecognisedFilesAreExtractedWithoutRows) {
  const json got =
      testing::ok(extract(write_zip({{.name = "notes.txt", .data = "hello"},
                                     {.name = "manual.pdf", .data = "%PDF-1.4", .method = 8}})));
  EXPECT_EQ(got, json::array());
  EXPECT_EQ(testing::read_file(files() + "/notes.txt"), "hello");
  EXPECT_EQ(testing::read_file(files() + "/manual.pdf"), "%PDF-1.4");
  EXPECT_TRUE(linked_models().empty());
}

// The rows show the reduction. ".." segments are dropped, not resolved ("a/./b/../c.svg" keeps b:
// "a/b/c.svg"). A leading "/" and empty or "." segments go. A backslash is an ordinary character.
TEST_F(ZipImport, NamesAreReducedInsideFiles) {
  struct Case {
    std::string entry;
    std::string stored;  // relative to files
  };
  const Case cases[] = {
      {"../../x.stl", "x.stl"},
      {"/abs/part.stl", "abs/part.stl"},
      {"a/./b/../c.svg", "a/b/c.svg"},
      {"models//dragon/body.stl", "models/dragon/body.stl"},
      {"back\\slash.dxf", "back\\slash.dxf"},
      {"../", ""},  // a folder entry naming `files` itself
  };
  std::vector<TestEntry> entries;
  for (const auto& c : cases)
    entries.push_back({.name = c.entry, .data = c.entry.ends_with("/") ? "" : c.entry});
  const json got = testing::ok(extract(write_zip(entries)));
  // Five rows: every file entry has a model extension, and the "../" folder entry gives none.
  ASSERT_EQ(got.size(), 5u);
  // The bound skips the last case, the folder entry, which has no file to read.
  for (size_t i = 0; i + 1 < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].entry);
    EXPECT_EQ(testing::read_file(files() + "/" + cases[i].stored), cases[i].entry);
    EXPECT_EQ(got[i]["file_path"], files() + "/" + cases[i].stored);
  }
  // Nothing lies beside `files`, nor outside the project folder.
  EXPECT_EQ(tree(project_dir()),
            (std::set<std::string>{"documentation/", "files/", "images/", "files/x.stl",
                                   "files/abs/", "files/abs/part.stl", "files/a/", "files/a/b/",
                                   "files/a/b/c.svg", "files/models/", "files/models/dragon/",
                                   "files/models/dragon/body.stl", "files/back\\slash.dxf"}));
  // "../../x.stl" landed inside files, not two folders up in vault/projects.
  EXPECT_FALSE(testing::exists(home_.vault() + "/projects/x.stl"));
}

TEST_F(ZipImport, RecordsModelsWithTheArchiveValues) {
  const json got =
      testing::ok(extract(write_zip({{.name = "Parts/MODEL.STL", .data = "solid m", .method = 8},
                                     {.name = "._MODEL.stl", .data = "apple double"},
                                     {.name = ".hidden.obj", .data = "v 0 0 0"},
                                     {.name = "readme.md", .data = "not a model"},
                                     {.name = "cut.LBRN2", .data = "<xml/>"}})));
  // readme.md gives no row, so four of the five entries come back, in archive order.
  ASSERT_EQ(got.size(), 4u);
  const json& m = got[0];
  // The name is the stem with its case kept, the extension is lowercased, and original_filename
  // drops the archive folder.
  EXPECT_EQ(m["name"], "MODEL");
  EXPECT_EQ(m["extension"], "stl");
  EXPECT_EQ(m["original_filename"], "MODEL.STL");
  EXPECT_EQ(m["category"], "THREE_D");
  EXPECT_EQ(m["file_path"], files() + "/Parts/MODEL.STL");
  // The size is the written length: "solid m" is 7 bytes after inflating.
  EXPECT_EQ(m["metadata"], "{\"file_size\":7}");
  EXPECT_TRUE(testing::exists(files() + "/Parts/MODEL.STL"));
  // Names starting with "._" or "." are still recorded as models.
  EXPECT_EQ(got[1]["name"], "._MODEL");
  EXPECT_EQ(got[2]["name"], ".hidden");
  EXPECT_EQ(got[2]["category"], "THREE_D");
  EXPECT_EQ(got[3]["extension"], "lbrn2");
  EXPECT_EQ(got[3]["category"], "LASER_VECTOR");
  std::set<std::string> ids;
  for (const json& model : got) {
    ids.insert(model["id"].get<std::string>());
    EXPECT_TRUE(model["description"].is_null());
    EXPECT_TRUE(model["thumbnail_path"].is_null());
    EXPECT_EQ(model["maker_category"], "other");
    EXPECT_EQ(model["project_id"], kProject);
    // Every row shares one created_at, and updated_at equals it, so a single time stamp serves the
    // whole import.
    EXPECT_EQ(model["created_at"], got[0]["created_at"]);
    EXPECT_EQ(model["updated_at"], got[0]["created_at"]);
  }
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(linked_models().size(), 4u);
  // The project got its folder stored in its row.
  auto db = db::Database::open(db_path());
  auto stmt = db->prepare("SELECT folder_path FROM projects WHERE id = ?1");
  ASSERT_TRUE(stmt->bind(kProject));
  ASSERT_TRUE(*stmt->step());
  EXPECT_EQ(*stmt->text(0), project_dir());
}

TEST_F(ZipImport, FoldersAndRepeatedPaths) {
  const json got =
      testing::ok(extract(write_zip({{.name = "empty/", .data = ""},
                                     {.name = "deep/er/", .data = ""},
                                     {.name = "no/entry/for/these/a.svg", .data = "first"},
                                     {.name = "no/entry/for/these/a.svg", .data = "second"}})));
  // Folder entries create folders but no rows.
  EXPECT_TRUE(testing::is_dir(files() + "/empty"));
  EXPECT_TRUE(testing::is_dir(files() + "/deep/er"));
  // The second file with other bytes never replaces the first.
  EXPECT_EQ(testing::read_file(files() + "/no/entry/for/these/a.svg"), "first");
  // The second entry with the same path gets " (2)" before its extension, keeping "a" as its name
  // and "a.svg" as its original_filename.
  EXPECT_EQ(testing::read_file(files() + "/no/entry/for/these/a (2).svg"), "second");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0]["id"], got[1]["id"]);
  EXPECT_EQ(got[0]["file_path"], files() + "/no/entry/for/these/a.svg");
  EXPECT_EQ(got[1]["file_path"], files() + "/no/entry/for/these/a (2).svg");
  EXPECT_EQ(got[1]["original_filename"], "a.svg");
  EXPECT_EQ(got[1]["name"], "a");
  // 6 is the length of "second", the bytes of this copy.
  EXPECT_EQ(got[1]["metadata"], "{\"file_size\":6}");
}

TEST_F(ZipImport, RasterPicturesGetThumbnailsUnlessDamaged) {
  const std::string png =
      testing::read_file(testing::testdata("images/png/libpng/pngsuite/basn2c08.png"));
  ASSERT_FALSE(png.empty());
  // The 40-byte prefix of the picture stands in for a damaged file.
  const json got = testing::ok(extract(write_zip(
      {{.name = "photo.png", .data = png}, {.name = "broken.png", .data = png.substr(0, 40)}})));
  ASSERT_EQ(got.size(), 2u);
  const std::string id = got[0]["id"];
  // A readable picture gets a thumbnail named <model id>.png under the project's images folder.
  EXPECT_EQ(got[0]["thumbnail_path"], project_dir() + "/images/" + id + ".png");
  EXPECT_TRUE(testing::exists(project_dir() + "/images/" + id + ".png"));
  EXPECT_EQ(got[1]["category"], "LASER_RASTER");
  // The damaged picture is still recorded with its category, only without a thumbnail.
  EXPECT_TRUE(got[1]["thumbnail_path"].is_null());
}

TEST_F(ZipImport, SymbolicLinkEntriesBecomeRegularFiles) {
  // link_mode goes in the upper 16 bits of the external attributes, and version_made_by has 3 in
  // its high byte.
  const uint32_t link_mode = 0120777u << 16;
  const json got = testing::ok(extract(write_zip({{.name = "link.stl",
                                                   .data = "../../../../etc/passwd",
                                                   .external_attributes = link_mode,
                                                   .version_made_by = 3 << 8}})));
  ASSERT_EQ(got.size(), 1u);
  // symlink_status doesn't follow links, so a regular file here means no link was created, only
  // the link text written as content.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(files() + "/link.stl")));
  EXPECT_EQ(testing::read_file(files() + "/link.stl"), "../../../../etc/passwd");
}

TEST_F(ZipImport, LinksAlreadyInFilesAreNeverFollowed) {
  const std::string outside = home_.path() + "/outside";
  fs::create_directories(outside);
  testing::write_file(outside + "/target.stl", "keep");
  fs::create_directories(files());
  // Links made ahead inside files point at a folder and a file outside the project.
  fs::create_directory_symlink(outside, files() + "/dir");
  fs::create_symlink(outside + "/target.stl", files() + "/file.stl");

  // Writing through the linked folder fails with "File exists", and the error names the archive
  // entry before the system's message.
  EXPECT_EQ(testing::err(extract(write_zip({{.name = "dir/evil.stl", .data = "x"}}))),
            "Can't extract dir/evil.stl: File exists (os error 17)");
  EXPECT_EQ(testing::err(extract(write_zip({{.name = "file.stl", .data = "overwritten"}}))),
            "Can't extract file.stl: Too many levels of symbolic links (os error 40)");
  // The outside folder holds only its own file, unchanged.
  EXPECT_EQ(tree(outside), std::set<std::string>{"target.stl"});
  EXPECT_EQ(testing::read_file(outside + "/target.stl"), "keep");
}

// The corpus archive's third entry is encrypted. The two entries before it stay extracted and the
// later ones never are. README.txt gets no row, so one model is linked.
TEST_F(ZipImport, EncryptedThirdEntryStopsAfterTheFirstTwo) {
  const std::string got =
      testing::err(extract(testing::testdata("zip/generated/infozip_encrypted_third.zip")));
  EXPECT_EQ(got, "unsupported Zip archive: Password required to decrypt file");
  EXPECT_TRUE(testing::exists(files() + "/library/README.txt"));
  EXPECT_TRUE(testing::exists(files() + "/library/models/cube.OBJ"));
  EXPECT_FALSE(testing::exists(files() + "/library/drawings/polygon.svg"));
  EXPECT_FALSE(testing::exists(files() + "/library/empty.txt"));
  const auto models = linked_models();
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models.begin()->second, files() + "/library/models/cube.OBJ");
}

TEST_F(ZipImport, ChecksumMismatchLeavesNoPartialFile) {
  // 300000 compressed bytes with a wrong crc: the error shows up only after the data has been
  // read.
  const std::string body(300000, 'b');
  const std::string got =
      testing::err(extract(write_zip({{.name = "a.stl", .data = "first"},
                                      {.name = "b.stl", .data = body, .method = 8, .crc = 7},
                                      {.name = "c.stl", .data = "never"}})));
  EXPECT_EQ(got, "Invalid checksum");
  // b.stl is not left half written, c.stl is never reached, and a.stl together with its row is
  // kept.
  EXPECT_FALSE(testing::exists(files() + "/b.stl"));
  EXPECT_FALSE(testing::exists(files() + "/c.stl"));
  const auto models = linked_models();
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models.begin()->second, files() + "/a.stl");
}

TEST_F(ZipImport, FailuresAnswerTheirTexts) {
  const std::string not_zip = home_.path() + "/fake.zip";
  testing::write_file(not_zip, "this is plain text, not an archive");
  // A file that isn't an archive still leaves the project folders made, so they are created before
  // the archive is opened.
  EXPECT_TRUE(testing::err(extract(not_zip)).starts_with("invalid Zip archive: "));
  EXPECT_EQ(tree(project_dir()), (std::set<std::string>{"documentation/", "files/", "images/"}));

  EXPECT_EQ(testing::err(extract(home_.path() + "/missing.zip")),
            "No such file or directory (os error 2)");
  EXPECT_EQ(testing::err(extract(write_zip({{.name = "a.stl", .data = "x"}}), "no-such-project")),
            "Query returned no rows");
  EXPECT_FALSE(testing::exists(home_.vault() + "/projects/no-such-project"));

  // A file where a folder is needed, and a folder where a file is.
  EXPECT_EQ(testing::err(extract(
                write_zip({{.name = "f.txt", .data = "x"}, {.name = "f.txt/a.stl", .data = "y"}}))),
            "Can't extract f.txt/a.stl: File exists (os error 17)");
  // A plain file named like an existing folder fails with "Is a directory".
  EXPECT_EQ(
      testing::err(extract(write_zip({{.name = "d/", .data = ""}, {.name = "d", .data = "y"}}))),
      "Can't extract d: Is a directory (os error 21)");
}

}  // namespace
}  // namespace kelvane
