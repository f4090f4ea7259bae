// Imports that must never destroy or strand data: crafted archives, names
// that are already taken, a full disk and a killed process, each followed by
// a look at the whole vault (every row names a complete file, no recognised
// file lies without a row, nothing is left in staging or outside the
// project).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "db/database.h"
#include "db/statement.h"
#include "driver_harness.h"
#include "zip/test_zip_writer.h"

// environ is the process environment, which spawn_driver passes on with HOME replaced.
extern char** environ;

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::TempHome;
using zip::testing::build_zip;
using zip::testing::TestEntry;

// A fixed project id, used by seed_project and by every command in the fixture.
constexpr const char* kProject = "11111111-2222-4333-8444-555555555555";

// Lowercase extensions that the soundness check treats as importable. A file with one of these
// under a files folder must have its row.
const std::set<std::string> kRecognised = {"stl", "obj", "glb",  "3mf",   "gltf", "ai",
                                           "svg", "dxf", "xcs",  "lbrn2", "png",  "jpg",
                                           "bmp", "gif", "jpeg", "webp"};

// A vault under `home` with one project.
void seed_project(const std::string& home) {
  // Running a command first makes the driver create the vault and its database, which
  // open_vault_db then opens.
  testing::ok(testing::invoke(home, "get_vault_path"));
  auto db = testing::open_vault_db(home + "/Documents/Kelvane");
  auto stmt = db.prepare(
      "INSERT INTO projects (id, name, created_at) VALUES (?1, 'P', '2024-01-01T00:00:00+00:00')");
  ASSERT_TRUE(stmt);
  ASSERT_TRUE(stmt->bind(kProject));
  ASSERT_TRUE(stmt->run());
}

// The soundness every failure must leave behind, checked on the vault (after
// a kill, once the next start-up has run): every row names a complete file,
// no recognised file and no picture lies without its row, staging is empty
// and the engine finds the database sound.
void expect_sound_vault(const std::string& vault) {
  auto db = testing::open_vault_db(vault);
  auto check = db.prepare("PRAGMA integrity_check");
  ASSERT_TRUE(check && *check->step());
  EXPECT_EQ(*check->text(0), "ok");

  std::set<std::string> named;
  auto rows = db.prepare("SELECT file_path, metadata FROM models");
  ASSERT_TRUE(rows);
  while (*rows->step()) {
    const std::string path = *rows->text(0);
    named.insert(path);
    std::error_code ec;
    // symlink_status doesn't follow links, so a row that names a link fails even when the link
    // points at a file.
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(path, ec))) << path;
    // metadata must match the file's current size, so a short or partial file under a row fails
    // here.
    EXPECT_EQ(*rows->text(1), "{\"file_size\":" + std::to_string(fs::file_size(path)) + "}")
        << path;
  }
  // Every recognised file in a files folder has its row.
  size_t orphans = 0;
  for (const auto& e : fs::recursive_directory_iterator(vault)) {
    // Only regular files count, and only those whose parent path contains "/files".
    if (!e.is_regular_file() ||
        e.path().parent_path().string().find("/files") == std::string::npos) {
      continue;
    }
    std::string ext = e.path().extension().string();
    // extension() keeps its dot. The dot is dropped and the rest lowercased, so "A.STL" is checked
    // as "stl".
    if (!ext.empty()) ext = ext.substr(1);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (kRecognised.count(ext) && !named.count(e.path().string())) ++orphans;
  }
  EXPECT_EQ(orphans, 0u);
  // Every picture in an images folder is a row's picture.
  std::set<std::string> pictures;
  auto thumbs = db.prepare("SELECT thumbnail_path FROM models WHERE thumbnail_path IS NOT NULL");
  ASSERT_TRUE(thumbs);
  while (*thumbs->step()) pictures.insert(*thumbs->text(0));
  for (const auto& e : fs::recursive_directory_iterator(vault)) {
    // Every regular file directly in an images folder, whatever its extension, must be named by
    // some row's thumbnail_path.
    if (e.is_regular_file() && e.path().parent_path().filename() == "images") {
      EXPECT_TRUE(pictures.count(e.path().string())) << "a picture without a row: " << e.path();
    }
  }
  // Staging may not exist at all, but if it does it must be empty.
  if (fs::exists(vault + "/.staging")) {
    EXPECT_TRUE(fs::is_empty(vault + "/.staging"));
  }
}

class ImportSafety : public ::testing::Test {
 protected:
  // Every test starts from a vault holding the one project.
  void SetUp() override { seed_project(home_.path()); }

  std::string vault() const { return home_.vault(); }
  std::string files() const { return vault() + "/projects/" + kProject + "/files"; }

  std::string write_zip(const std::vector<TestEntry>& entries) {
    // count_ numbers the archives so that each write gets a new path.
    const std::string path = home_.path() + "/in" + std::to_string(++count_) + ".zip";
    testing::write_file(path, build_zip(entries));
    return path;
  }
  json extract(const std::string& zip_path) {
    return testing::invoke(home_.path(), "extract_zip_to_project",
                           {{"projectId", kProject}, {"zipPath", zip_path}});
  }
  // Every path below `files`, relative to it ("/" after folders).
  std::set<std::string> tree() const {
    std::set<std::string> out;
    // Before the first import the files folder may not exist, which gives an empty set.
    if (!fs::exists(files())) return out;
    for (const auto& e : fs::recursive_directory_iterator(files())) {
      // A trailing "/" marks folders, so empty folders show up in comparisons.
      out.insert(fs::relative(e.path(), files()).string() + (e.is_directory() ? "/" : ""));
    }
    return out;
  }

  TempHome home_;
  int count_ = 0;
};

// Archives imported one after another into one project: the answer of the
// last, the files it leaves and their contents.
TEST_F(ImportSafety, CraftedArchivesLeaveASoundVault) {
  // 256 bytes, one more than the 255-byte name limit that a case below expects.
  const std::string long_name(256, 'n');
  std::vector<TestEntry> deep;
  std::string deep_name;
  // Seventeen parts of 251 bytes make 4,267 bytes, past 4,095, while each name part stays under
  // 255 bytes.
  for (int i = 0; i < 17; ++i) deep_name += std::string(250, 'd') + "/";
  // One mebibyte, set against a declared size of 100 below.
  const std::string megabyte(1 << 20, 'z');

  struct Case {
    const char* what;
    std::vector<std::vector<TestEntry>> archives;  // imported in order; the last one's answer
    std::string error;                             // empty: success
    std::map<std::string, std::string> contents;   // files below `files` after all
    size_t models = 0;                             // rows in the library after all
  };
  // In "the same archive twice", equal bytes reuse the stored file but add a second row, so 2
  // models share 1 file. In the first case, the failing second archive leaves the first archive's
  // file and row.
  const Case cases[] = {
      {"a second archive whose entry fails its checksum leaves the first file",
       {{{.name = "part.stl", .data = "AAA"}}, {{.name = "part.stl", .data = "BBB", .crc = 1}}},
       "Invalid checksum",
       {{"part.stl", "AAA"}},
       1},
      {"a same-named entry with other bytes takes a free name",
       {{{.name = "part.stl", .data = "AAA"}},
        {{.name = "part.stl", .data = "BBB"}, {.name = "part.stl", .data = "CCC"}}},
       "",
       {{"part.stl", "AAA"}, {"part (2).stl", "BBB"}, {"part (3).stl", "CCC"}},
       3},
      {"the same archive twice shares its files",
       {{{.name = "part.stl", .data = "AAA"}}, {{.name = "part.stl", .data = "AAA"}}},
       "",
       {{"part.stl", "AAA"}},
       2},
      {"a bad checksum after good entries keeps only the good ones",
       {{{.name = "a.stl", .data = "good"},
         {.name = "b.obj", .data = "also good", .method = 8},
         {.name = "c.stl", .data = std::string(200000, 'c'), .method = 8, .crc = 5}}},
       "Invalid checksum",
       {{"a.stl", "good"}, {"b.obj", "also good"}},
       2},
      {"an entry larger than it declares is stopped at its size",
       {{{.name = "lie.stl", .data = megabyte, .method = 8, .declared_size = 100}}},
       "invalid Zip archive: entry size does not match the central directory",
       {},
       0},
      {"entries whose data overlap are refused before anything is written",
       {{{.name = "one.stl", .data = "shared block", .method = 8},
         {.name = "two.stl", .data = "shared block", .method = 8, .central_offset = 0}}},
       "unsupported Zip archive: overlapping entries",
       {},
       0},
      {"a name over 255 bytes is refused before anything is written",
       {{{.name = "first.stl", .data = "x"}, {.name = "dir/" + long_name + ".stl", .data = "y"}}},
       "File name too long (over 255 bytes): dir/" + long_name + ".stl",
       {},
       0},
      {"a path over 4,095 bytes is refused before anything is written",
       {{{.name = "first.stl", .data = "x"}, {.name = deep_name + "a.stl", .data = "y"}}},
       "Path too long (over 4,095 bytes): " + deep_name + "a.stl",
       {},
       0},
  };
  // Each case gets its own home, so files and rows from one case can't carry over into the next.
  // count_ still keeps zip names unique.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    seed_project(home.path());
    const std::string out = home.vault() + "/projects/" + kProject + "/files";
    json answer;
    // Only the last archive's answer is kept and checked.
    for (const auto& entries : c.archives) {
      const std::string path = home.path() + "/in" + std::to_string(++count_) + ".zip";
      testing::write_file(path, build_zip(entries));
      answer = testing::invoke(home.path(), "extract_zip_to_project",
                               {{"projectId", kProject}, {"zipPath", path}});
    }
    if (c.error.empty()) {
      testing::ok(answer);
    } else {
      EXPECT_EQ(testing::err(answer), c.error);
    }
    std::map<std::string, std::string> found;
    // Every regular file under files is compared with its bytes, so an extra or partial file fails
    // the case.
    for (const auto& e : fs::recursive_directory_iterator(out)) {
      if (e.is_regular_file()) {
        found[fs::relative(e.path(), out).string()] = testing::read_file(e.path().string());
      }
    }
    EXPECT_EQ(found, c.contents);
    auto db = testing::open_vault_db(home.vault());
    auto n = db.prepare("SELECT COUNT(*) FROM models");
    ASSERT_TRUE(n && *n->step());
    EXPECT_EQ(static_cast<size_t>(*n->integer(0)), c.models);
    expect_sound_vault(home.vault());
  }
}

TEST_F(ImportSafety, AnEntryNamedLikeAStoredFileNeverReplacesIt) {
  const std::string src = home_.path() + "/single.stl";
  testing::write_file(src, "single import");
  const json model = testing::ok(testing::invoke(home_.path(), "import_file_to_project",
                                                 {{"projectId", kProject}, {"filePath", src}}));
  const std::string id = model["id"];
  // The archive entry has exactly the same name as the stored file of the single import.
  const json got =
      testing::ok(extract(write_zip({{.name = id + ".stl", .data = "archive bytes"}})));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(testing::read_file(files() + "/" + id + ".stl"), "single import");
  // The name clash is settled with a " (2)" suffix before the extension, and the stored file is
  // left untouched.
  EXPECT_EQ(got[0]["file_path"], files() + "/" + id + " (2).stl");
  EXPECT_EQ(testing::read_file(files() + "/" + id + " (2).stl"), "archive bytes");
  expect_sound_vault(vault());
}

TEST_F(ImportSafety, ACopyWhoseRowFailsIsRemoved) {
  {
    auto db = testing::open_vault_db(vault());
    // The trigger aborts every insert into models, so each import fails after its copy.
    ASSERT_TRUE(
        db.execute("CREATE TRIGGER refuse BEFORE INSERT ON models "
                   "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
  }
  const std::string src = home_.path() + "/single.stl";
  testing::write_file(src, "single import");
  EXPECT_EQ(testing::err(testing::invoke(home_.path(), "import_file_to_project",
                                         {{"projectId", kProject}, {"filePath", src}})),
            "refused by the test");
  EXPECT_EQ(testing::err(testing::invoke(home_.path(), "import_model", {{"filePath", src}})),
            "refused by the test");
  // notes.txt has no recognised extension, so it is extracted without a row and stays. a.stl's
  // copy is removed when its row is refused.
  EXPECT_EQ(testing::err(extract(write_zip(
                {{.name = "notes.txt", .data = "kept, no row"}, {.name = "a.stl", .data = "x"}}))),
            "refused by the test");
  // Only the unrecognised file remains below files.
  EXPECT_EQ(tree(), std::set<std::string>{"notes.txt"});
  // Folders may remain under models, but no files.
  for (const auto& e : fs::recursive_directory_iterator(vault() + "/models")) {
    EXPECT_FALSE(e.is_regular_file()) << e.path();
  }
  expect_sound_vault(vault());
}

// Entry 40 of 200 fails while the entries after it are being written ahead
// of their turn: exactly entries 0 to 39 stay, with their rows, and nothing
// of the later ones shows anywhere, whatever failed first or where.
TEST_F(ImportSafety, AFailureMidArchiveKeepsExactlyTheEntriesBeforeIt) {
  constexpr int kEntries = 200;
  constexpr int kFailing = 40;
  // Twenty entries per set folder: entry 40 is the first of set2, and entries 0 to 39 fill set0
  // and set1.
  auto name_of = [](int i) {
    return "set" + std::to_string(i / 20) + "/part" + std::to_string(i) + ".stl";
  };
  auto archive = [&](const std::function<void(std::vector<TestEntry>&)>& spoil) {
    std::vector<TestEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
      entries.push_back({.name = name_of(i),
                         .data = std::string(3000 + 37 * i, static_cast<char>('a' + i % 26)),
                         .method = static_cast<uint16_t>(i % 3 ? 8 : 0)});
    }
    spoil(entries);
    return build_zip(entries);
  };
  // 4 MiB, so checking the failing entry takes a long time while later entries carry on.
  const std::string big(4 << 20, 'B');
  struct Case {
    const char* what;
    std::function<void(std::vector<TestEntry>&)> spoil;
    const char* trigger;  // SQL run on the vault first, when set
    std::string error;
    bool own_folder;  // the failing entry got as far as making its folder (set2)
  };
  const Case cases[] = {
      {"a bad checksum", [](auto& e) { e[kFailing].crc = 1; }, nullptr, "Invalid checksum", true},
      {"a slow bad checksum, and a quicker failure right after it",
       [&](auto& e) {
         // Entry 40 becomes a large entry with a bad checksum that is slow to verify. Entry 41
         // lies about its size and 42 sets flag bit 0, both quicker failures that must not change
         // the reported error.
         e[kFailing] = {.name = name_of(kFailing), .data = big, .method = 8, .crc = 2};
         e[kFailing + 1].declared_size = 10;
         e[kFailing + 2].flags = 1;
       },
       nullptr, "Invalid checksum", true},
      {"an entry that can't be opened, with damaged entries after it",
       [](auto& e) {
         e[kFailing].flags = 1;
         // Every seventh entry after 40 also fails its checksum, yet the failure of entry 40 is
         // the one reported.
         for (int i = kFailing + 1; i < kEntries; i += 7) e[i].crc = 3;
       },
       nullptr, "unsupported Zip archive: Password required to decrypt file", false},
      {"a folder that can't be made",
       [&](auto& e) { e[kFailing].name = name_of(0) + "/inside.stl"; }, nullptr,
       "Can't extract set0/part0.stl/inside.stl: File exists (os error 17)", false},
      {"a model row that is refused", [](auto&) {},
       "CREATE TRIGGER refuse BEFORE INSERT ON models WHEN NEW.name = 'part40' "
       "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END",
       "refused by the test", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    seed_project(home.path());
    if (c.trigger) {
      auto db = testing::open_vault_db(home.vault());
      ASSERT_TRUE(db.execute(c.trigger));
    }
    const std::string zip = home.path() + "/many.zip";
    testing::write_file(zip, archive(c.spoil));
    EXPECT_EQ(testing::err(testing::invoke(home.path(), "extract_zip_to_project",
                                           {{"projectId", kProject}, {"zipPath", zip}})),
              c.error);

    const std::string files = home.vault() + "/projects/" + kProject + "/files/";
    std::set<std::string> expected_files;
    // Only entries 0 to 39 may exist as files afterwards.
    for (int i = 0; i < kFailing; ++i) expected_files.insert(files + name_of(i));
    std::set<std::string> found_files, found_folders;
    for (const auto& e : fs::recursive_directory_iterator(home.vault())) {
      const std::string path = e.path().string();
      // Files under db belong to the database and are skipped.
      if (path.starts_with(home.vault() + "/db/")) continue;
      if (e.is_regular_file()) found_files.insert(path);
      if (e.is_directory() && path.starts_with(files)) found_folders.insert(path);
    }
    EXPECT_EQ(found_files, expected_files);
    // set0 and set1 hold the kept entries. set2 remains only when the failing entry got as far as
    // making it.
    std::set<std::string> expected_folders = {files + "set0", files + "set1"};
    if (c.own_folder) expected_folders.insert(files + "set2");
    EXPECT_EQ(found_folders, expected_folders);

    auto db = testing::open_vault_db(home.vault());
    auto rows = db.prepare(
        "SELECT m.file_path FROM models m JOIN project_models pm ON pm.model_id = m.id "
        "WHERE pm.project_id = ?1");
    ASSERT_TRUE(rows && rows->bind(kProject));
    std::set<std::string> recorded;
    while (*rows->step()) recorded.insert(*rows->text(0));
    // The rows linked to the project name exactly the kept files.
    EXPECT_EQ(recorded, expected_files);
    expect_sound_vault(home.vault());
  }
}

// A folder inside `files` that is another file system: its entries, written
// ahead beside the staging folder, are written again there and placed.
TEST_F(ImportSafety, EntriesForAMountedFolderArePlacedThere) {
  // mount needs root, so the test is skipped otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
  // An empty archive makes the project's folders without adding any files.
  testing::ok(extract(write_zip({})));  // the project gets its folders
  const std::string mounted = files() + "/mounted";
  fs::create_directories(mounted);
  // A 1 MiB tmpfs over files/mounted puts the entries below it on another file system.
  if (::mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "can't mount a tmpfs here";
  }
  struct Unmount {
    std::string path;
    // MNT_DETACH unmounts even while the mount is still in use, so the temporary home can be
    // removed.
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{mounted};
  const json got =
      testing::ok(extract(write_zip({{.name = "here.stl", .data = "disk"},
                                     {.name = "mounted/there.stl", .data = "tmpfs"},
                                     {.name = "mounted/d/deep.obj", .data = "deep"}})));
  ASSERT_EQ(got.size(), 3u);
  // The second entry's row names its place inside the mount.
  EXPECT_EQ(got[1]["file_path"], mounted + "/there.stl");
  EXPECT_EQ(testing::read_file(files() + "/here.stl"), "disk");
  EXPECT_EQ(testing::read_file(mounted + "/there.stl"), "tmpfs");
  EXPECT_EQ(testing::read_file(mounted + "/d/deep.obj"), "deep");
  expect_sound_vault(vault());
}

TEST_F(ImportSafety, StartUpEmptiesTheStagingFolder) {
  // A leftover part file and nested folders stand in staging as an interrupted import would leave
  // them.
  testing::write_file(vault() + "/.staging/.part-left-by-a-killed-import", std::string(4096, 'p'));
  fs::create_directories(vault() + "/.staging/odd/folder");
  // Any command runs start-up, which must empty staging.
  testing::ok(testing::invoke(home_.path(), "get_vault_path"));
  EXPECT_TRUE(fs::is_empty(vault() + "/.staging"));
}

TEST_F(ImportSafety, DosFolderAttributeMakesAFolder) {
  const json got =
      testing::ok(extract(testing::testdata("zip/libarchive/test_read_format_zip_msdos.zip")));
  // No entry has a recognised extension, so the answer is an empty array even though the tree gets
  // files and folders.
  EXPECT_EQ(got, json::array());
  EXPECT_EQ(tree(), (std::set<std::string>{"abc", "def/", "def/foo", "ghi/", "jkl/", "mno/"}));
}

TEST_F(ImportSafety, PlantedLinkFoldersReceiveNothing) {
  const std::string outside = home_.path() + "/outside";
  fs::create_directories(outside);
  const std::string project = vault() + "/projects/" + kProject;
  // The project gets its folder with the first import.
  testing::ok(extract(write_zip({})));
  for (const char* sub : {"files", "images"}) {
    SCOPED_TRACE(sub);
    // The real folder is moved aside and replaced by a link to a folder outside the vault.
    fs::rename(project + "/" + sub, project + "/" + sub + ".real");
    fs::create_directory_symlink(outside, project + "/" + sub);
    const std::string refusal = "Not a folder but a symbolic link: " + project + "/" + sub;
    // The archive import and the single-file import both refuse the link, naming it.
    EXPECT_EQ(testing::err(extract(write_zip({{.name = "a.stl", .data = "x"}}))), refusal);
    const std::string src = home_.path() + "/b.png";
    testing::write_file(src, "not really a picture");
    EXPECT_EQ(testing::err(testing::invoke(home_.path(), "import_file_to_project",
                                           {{"projectId", kProject}, {"filePath", src}})),
              refusal);
    // Nothing was written through the link.
    EXPECT_TRUE(fs::is_empty(outside));
    fs::remove(project + "/" + sub);
    // Puts the real folder back before the next sub-folder is tried.
    fs::rename(project + "/" + sub + ".real", project + "/" + sub);
  }
}

TEST_F(ImportSafety, NulInAPathArgumentIsRefused) {
  const std::string src = home_.path() + "/user.stl";
  testing::write_file(src, "solid");
  const std::string zip = write_zip({{.name = "a.stl", .data = "x"}});
  struct Case {
    const char* command;
    json args;
    const char* key;
  };
  // A one-byte string holding NUL. Building it from "\0" alone would give an empty string, because
  // that constructor stops at the NUL.
  const std::string nul("\0", 1);
  const Case cases[] = {
      {"import_model", {{"filePath", src + nul + ".png"}}, "filePath"},
      {"import_file_to_project",
       {{"projectId", kProject}, {"filePath", src + nul + ".png"}},
       "filePath"},
      {"extract_zip_to_project",
       {{"projectId", kProject}, {"zipPath", zip + nul + "junk"}},
       "zipPath"},
      {"import_cover_image", {{"modelId", "m"}, {"imagePath", src + nul + ".png"}}, "imagePath"},
      {"open_in_viewer", {{"filePath", src + nul}}, "filePath"},
      {"open_in_explorer", {{"path", src + nul}}, "path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Every command must refuse the NUL, naming the argument key and the command.
    EXPECT_EQ(testing::err(testing::invoke(home_.path(), c.command, c.args)),
              std::string("invalid args `") + c.key + "` for command `" + c.command +
                  "`: the path contains a NUL character");
  }
  auto db = testing::open_vault_db(vault());
  auto n = db.prepare("SELECT COUNT(*) FROM models");
  ASSERT_TRUE(n && *n->step());
  // No command created a row.
  EXPECT_EQ(*n->integer(0), 0);
  // No import got as far as making the project's files folder.
  EXPECT_FALSE(fs::exists(files()));
}

// A small file system as HOME (root only: it takes a tmpfs mount).
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
    // The mount sits inside a temporary home on the ordinary disk, and the small file system
    // becomes HOME for the driver.
    mount_ = scratch_.path() + "/small";
    fs::create_directories(mount_);
    // 2 MiB, less than the 3,000,000-byte entries below.
    if (::mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=2m") != 0) {
      GTEST_SKIP() << "can't mount a tmpfs here";
    }
    // Recorded so that TearDown only unmounts what SetUp actually mounted.
    mounted_ = true;
    seed_project(mount_);
  }
  void TearDown() override {
    if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
  }
  TempHome scratch_;  // on the ordinary disk: the sources live here
  std::string mount_;
  bool mounted_ = false;
};

TEST_F(FullDisk, ImportsThatDontFitAreRefusedAndLeaveNoFile) {
  const std::string zip = scratch_.path() + "/big.zip";
  testing::write_file(
      zip, build_zip({{.name = "small.stl", .data = "fits"},
                      {.name = "big.stl", .data = std::string(3000000, 'b'), .method = 8}}));
  const std::string got = testing::err(testing::invoke(
      mount_, "extract_zip_to_project", {{"projectId", kProject}, {"zipPath", zip}}));
  // Only the start and end of the text are fixed, since the free amount varies.
  EXPECT_TRUE(got.starts_with("Not enough free space: the archive needs 3.0 MB, ")) << got;
  EXPECT_TRUE(got.ends_with(" are free")) << got;

  const std::string single = scratch_.path() + "/big.obj";
  testing::write_file(single, std::string(3000000, 'o'));
  for (const char* command : {"import_model", "import_file_to_project"}) {
    SCOPED_TRACE(command);
    const std::string text = testing::err(
        testing::invoke(mount_, command, {{"projectId", kProject}, {"filePath", single}}));
    // The single-file commands report the file's need in the same form as the archive.
    EXPECT_TRUE(text.starts_with("Not enough free space: the file needs 3.0 MB, ")) << text;
  }
  const std::string vault = mount_ + "/Documents/Kelvane";
  // Nothing but the database may be left as files in the vault.
  for (const auto& e : fs::recursive_directory_iterator(vault)) {
    if (e.is_regular_file()) {
      EXPECT_TRUE(e.path().string().starts_with(vault + "/db/")) << e.path();
    }
  }
  expect_sound_vault(vault);
}

// Starts the driver with HOME `home` on the request line `request`, its
// answer going to `out` (or nowhere). Its input stays open until `in_fd` is
// closed, so it ends only then or when killed.
pid_t spawn_driver(const std::string& home, const std::string& request, int& in_fd,
                   const std::string& out = "/dev/null") {
  // in[0] becomes the child's stdin. The parent keeps in[1] open, so the driver stays waiting for
  // more input.
  int in[2];
  if (::pipe(in) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  // The child closes its copy of the write end, so only the parent's copy keeps the pipe open.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  // In the child, stdout is opened on out, created or truncated.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // HOME is replaced by home, and every other variable is passed through unchanged.
  std::vector<std::string> env_text = {"HOME=" + home};
  for (char** e = environ; *e; ++e) {
    if (!std::string(*e).starts_with("HOME=")) env_text.emplace_back(*e);
  }
  std::vector<char*> envp;
  // envp points into env_text, which must outlive posix_spawn.
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(KELVANE_INVOKE), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, KELVANE_INVOKE, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  if (rc != 0) {
    ::close(in[1]);
    return -1;
  }
  const std::string line = request + "\n";
  // A short write records a failure, but the pid is still returned.
  if (::write(in[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    ADD_FAILURE() << "can't write the request";
  }
  // The caller owns in_fd and must close it so the driver can finish.
  in_fd = in[1];
  return pid;
}

// Starts the driver on `request` and kills it with SIGKILL once `started`
// holds (or after ten seconds), then lets a second start-up run.
void kill_mid_command(const std::string& home, const std::string& request,
                      const std::function<bool()>& started) {
  int in = -1;
  const pid_t pid = spawn_driver(home, request, in);
  ASSERT_GT(pid, 0);
  // Polls every 2 ms for up to ten seconds. On timeout the kill still happens.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!started() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(in);
  // The next run of the driver does its start-up recovery before the vault is checked.
  testing::ok(testing::invoke(home, "get_vault_path"));  // the next start-up
}

TEST_F(ImportSafety, KilledArchiveImportLeavesASoundVault) {
  std::vector<TestEntry> entries;
  // 2000 entries in ten set folders of 200 each, alternating stored and deflated.
  for (int i = 0; i < 2000; ++i) {
    entries.push_back(
        {.name = "set" + std::to_string(i / 200) + "/part" + std::to_string(i) + ".stl",
         .data = std::string(2000 + i, static_cast<char>('a' + i % 26)),
         .method = static_cast<uint16_t>(i % 2 ? 8 : 0)});
  }
  const std::string zip = write_zip(entries);
  const json request = {{"cmd", "extract_zip_to_project"},
                        {"args", {{"projectId", kProject}, {"zipPath", zip}}}};
  // Killed once the import is well under way.
  kill_mid_command(home_.path(), request.dump(), [&] { return fs::exists(files() + "/set2"); });
  expect_sound_vault(vault());
  auto db = testing::open_vault_db(vault());
  auto n = db.prepare("SELECT COUNT(*) FROM models");
  ASSERT_TRUE(n && *n->step());
  // The kill came before all 2000 rows were written.
  EXPECT_LT(*n->integer(0), 2000);
}

TEST_F(ImportSafety, KilledSingleImportLeavesASoundVault) {
  const std::string src = home_.path() + "/large.obj";
  {
    // A 64 MiB source, so the copy takes long enough to be interrupted.
    std::string chunk(1 << 20, 'v');
    std::ofstream f(src, std::ios::binary);
    for (int i = 0; i < 64; ++i) f << chunk;
  }
  const json request = {{"cmd", "import_file_to_project"},
                        {"args", {{"projectId", kProject}, {"filePath", src}}}};
  // Killed as soon as the command has the project's folder, while it copies.
  kill_mid_command(home_.path(), request.dump(), [&] { return fs::exists(files()); });
  expect_sound_vault(vault());
  for (const auto& e : fs::directory_iterator(files())) {
    // Any file left behind must hold all 64 MiB, so a shorter one fails as a partial copy.
    EXPECT_EQ(fs::file_size(e.path()), 64u << 20) << "a partial copy under " << e.path();
  }
}

}  // namespace
}  // namespace kelvane

namespace kelvane {
namespace {

// A FIFO, a socket and a device in place of the file a command reads: each
// answers at once (the test's time limit catches a hang) and leaves a sound
// vault.
TEST_F(ImportSafety, SpecialFilesAreRefusedAtOnce) {
  const std::string fifo = home_.path() + "/pipe.zip";
  // mkfifo makes a named pipe. Opening it for reading would wait until a writer appears.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string sock_path = home_.path() + "/socket.zip";
  // Binding the Unix socket creates a socket file at sock_path.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // snprintf cuts the path to fit sun_path and always ends it with a NUL.
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock_path.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string refused =
      "the source path is neither a regular file nor a symlink to a "
      "regular file";
  struct Case {
    const char* command;
    const char* key;
    std::string error;
  };
  // The archive import reports the refusal without the "Copy failed: " prefix.
  const Case cases[] = {
      {"import_model", "filePath", "Copy failed: " + refused},
      {"import_file_to_project", "filePath", "Copy failed: " + refused},
      {"extract_zip_to_project", "zipPath", refused},
      {"import_cover_image", "imagePath", "Copy failed: " + refused},
  };
  for (const Case& c : cases) {
    // /dev/zero is a character device whose reads never end.
    for (const std::string& special : {fifo, sock_path, std::string("/dev/zero")}) {
      SCOPED_TRACE(std::string(c.command) + " " + special);
      // One argument object carries projectId, modelId and the command's own path key.
      const json args = {{"projectId", kProject}, {"modelId", "m"}, {c.key, special}};
      EXPECT_EQ(testing::err(testing::invoke(home_.path(), c.command, args)), c.error);
      expect_sound_vault(vault());
    }
  }
  ::close(sock);
}

// A project of its own under `home`'s vault.
void add_project(const std::string& home, const std::string& id) {
  auto db = testing::open_vault_db(home + "/Documents/Kelvane");
  auto stmt = db.prepare(
      "INSERT INTO projects (id, name, created_at) VALUES (?1, 'P', '2024-01-01T00:00:00+00:00')");
  // && short-circuits, so a failed prepare skips bind and run.
  ASSERT_TRUE(stmt && stmt->bind(id) && stmt->run());
}

// Kills at any moment of the four kinds of import, each followed by a
// start-up: no file is left without its row, in `files` or in `images`.
TEST_F(ImportSafety, KillsAtAnyMomentLeaveNoStrandedFile) {
  // A real PNG file, used for the picture entries.
  const std::string png =
      testing::read_file(testing::testdata("images/png/pillow/apng/single_frame.png"));
  std::vector<TestEntry> entries;
  for (int i = 0; i < 600; ++i) {
    // Every tenth entry is a picture.
    const bool picture = i % 10 == 0;
    entries.push_back({.name = "k/set" + std::to_string(i / 100) + "/part" + std::to_string(i) +
                               (picture ? ".png" : ".stl"),
                       .data = picture ? png : std::string(3000 + i, 'a' + i % 26),
                       .method = static_cast<uint16_t>(i % 2 ? 8 : 0)});
  }
  const std::string zip = write_zip(entries);
  const std::string big = home_.path() + "/big.obj";
  const std::string cover = home_.path() + "/cover.jpg";
  {
    const std::string chunk(1 << 20, 'v');
    std::ofstream a(big, std::ios::binary), b(cover, std::ios::binary);
    // The comma operator writes each chunk to both files, giving 24 MiB each.
    for (int i = 0; i < 24; ++i) a << chunk, b << chunk;
  }
  const std::string small = home_.path() + "/small.stl";
  testing::write_file(small, "solid small");
  // A model that the cover and thumbnail commands act on.
  const std::string model =
      testing::ok(testing::invoke(home_.path(), "import_model", {{"filePath", small}}))["id"];
  std::string base64;
  {
    static const char* kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Builds (6<<20)/3 = 2,097,152 groups of four characters, 8 MiB of text in all. Each group is
    // one alphabet letter followed by "AAA".
    for (int i = 0; i < (6 << 20) / 3; ++i) base64 += std::string(1, kAlphabet[i % 64]) + "AAA";
  }
  struct Kind {
    const char* what;
    json request;
  };
  const Kind kinds[] = {
      {"archive",
       {{"cmd", "extract_zip_to_project"}, {"args", {{"projectId", kProject}, {"zipPath", zip}}}}},
      {"single file",
       {{"cmd", "import_file_to_project"}, {"args", {{"projectId", kProject}, {"filePath", big}}}}},
      {"cover",
       {{"cmd", "import_cover_image"}, {"args", {{"modelId", model}, {"imagePath", cover}}}}},
      {"thumbnail",
       {{"cmd", "save_thumbnail"},
        {"args", {{"modelId", model}, {"base64Data", "data:image/png;base64," + base64}}}}},
  };
  // Eight kills per kind, at 0, 6, 12 and so on up to 42 ms after from.
  constexpr int kKillsPerKind = 8;
  for (const Kind& kind : kinds) {
    const std::string line = kind.request.dump();
    for (int k = 0; k < kKillsPerKind; ++k) {
      SCOPED_TRACE(std::string(kind.what) + ", kill " + std::to_string(k));
      // From the start of the process to well into the command.
      const auto from = std::chrono::steady_clock::now();
      // With k = 0 the condition holds at once, so the kill follows the spawn immediately.
      const auto after = std::chrono::milliseconds(k * 6);
      kill_mid_command(home_.path(), line,
                       [&] { return std::chrono::steady_clock::now() - from >= after; });
      expect_sound_vault(vault());
    }
  }
}

// One process imports into a project while another deletes it, at moments
// that move along the import: the import either lands before the deletion
// (and goes with the project) or fails with its own text, and no folder of
// the deleted project comes back.
TEST_F(ImportSafety, AnImportRacingTheDeletionOfItsProjectLeavesNothing) {
  const std::string src = home_.path() + "/race.obj";
  {
    const std::string chunk(1 << 20, 'r');
    std::ofstream f(src, std::ios::binary);
    for (int i = 0; i < 8; ++i) f << chunk;
  }
  std::vector<TestEntry> entries;
  for (int i = 0; i < 300; ++i) {
    entries.push_back({.name = "r/part" + std::to_string(i) + ".stl",
                       .data = std::string(2000 + i, 'a' + i % 26)});
  }
  const std::string zip = write_zip(entries);
  // Even rounds import a single file and odd rounds an archive. The wait before deletion is
  // round/2*3 ms: 0, 0, 3, 3 and so on up to 15.
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string id = "race-" + std::to_string(round);
    add_project(home_.path(), id);
    const json args = round % 2 ? json{{"projectId", id}, {"zipPath", zip}}
                                : json{{"projectId", id}, {"filePath", src}};
    const json request = {{"cmd", round % 2 ? "extract_zip_to_project" : "import_file_to_project"},
                          {"args", args}};
    const std::string out = home_.path() + "/race-answer";
    int in = -1;
    // The answer goes to out, so the race's result can be read after the driver exits.
    const pid_t pid = spawn_driver(home_.path(), request.dump(), in, out);
    ASSERT_GT(pid, 0);
    const std::string folder = vault() + "/projects/" + id;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the import has made the project folder.
    while (!fs::exists(folder) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(round / 2 * 3));
    // delete_project runs in a second driver process while the first is still working.
    testing::ok(testing::invoke(home_.path(), "delete_project", {{"id", id}}));
    ::close(in);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The driver's answer line in out is parsed as JSON.
    const json answer = json::parse(testing::read_file(out));
    if (answer.contains("err")) {
      const std::string text = answer["err"];
      // A failure must carry one of the two texts for a project that is missing. A success needs
      // no check here.
      EXPECT_TRUE(text == "Project no longer exists: " + id || text == "Query returned no rows")
          << text;
    }
    // Whatever the outcome, no folder of the deleted project may reappear.
    EXPECT_FALSE(fs::exists(folder));
    expect_sound_vault(vault());
  }
}

// One start of the driver: its exit status and what it wrote to stderr.
struct StartUp {
  // Stays -1 when the driver didn't exit normally.
  int status = -1;
  std::string error;
};

StartUp start_up(const std::string& home) {
  const std::string err = home + "/.start-up-err";
  // The request is piped in through a shell. stdout is dropped and stderr is captured in a file
  // under home.
  const std::string command = "echo '{\"cmd\":\"get_models\",\"args\":{}}' | HOME='" + home +
                              "' '" KELVANE_INVOKE "' >/dev/null 2>'" + err + "'";
  const int status = std::system(command.c_str());
  // Uses the exit status when the driver exited normally, and -1 when it was killed by a signal.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::read_file(err)};
}

// Every file below `folder`, with its bytes.
std::map<std::string, std::string> contents_below(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) out[e.path().string()] = testing::read_file(e.path().string());
  }
  return out;
}

// A database that is missing, empty or garbled is never replaced by a new,
// empty library while the vault holds one; nor is a garbled one at all.
TEST(StartUpSafety, ALibraryIsNeverReplacedSilently) {
  struct Case {
    const char* what;
    std::function<void(const std::string& db)> spoil;
    bool fatal_with_library;
    bool fatal_without;
    const char* text;  // in the message on stderr
  };
  const Case cases[] = {
      {"an empty database", [](const std::string& db) { fs::resize_file(db, 0); }, true, false,
       "is missing or empty"},
      {"a missing database", [](const std::string& db) { fs::remove(db); }, true, false,
       "is missing or empty"},
      {"a garbled header",
       [](const std::string& db) {
         std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
         // Overwrites the first 100 bytes, the database header, so the engine no longer recognises
         // the file.
         f.write(std::string(100, '\x5a').data(), 100);
       },
       true, true, "is damaged (file is not a database)"},
  };
  for (const Case& c : cases) {
    // Each kind of damage runs once with imported models and once without.
    for (bool library : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (library ? " with a library" : " without one"));
      TempHome home;
      seed_project(home.path());
      const std::string vault = home.vault();
      const std::string db = vault + "/db/vault.db";
      if (library) {
        testing::write_file(home.path() + "/a.stl", "solid a");
        testing::ok(
            testing::invoke(home.path(), "import_file_to_project",
                            {{"projectId", kProject}, {"filePath", home.path() + "/a.stl"}}));
        testing::ok(
            testing::invoke(home.path(), "import_model", {{"filePath", home.path() + "/a.stl"}}));
      }
      {
        // Checkpointed, so that the file alone holds the library.
        auto conn = testing::open_vault_db(vault);
        // A TRUNCATE checkpoint moves everything from the WAL into the main file and empties the
        // WAL, so removing -wal and -shm afterwards loses nothing.
        auto checkpoint = conn.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
        ASSERT_TRUE(checkpoint && checkpoint->step());
      }
      c.spoil(db);
      fs::remove(db + "-wal");
      fs::remove(db + "-shm");
      // Per the table, an empty or missing database is fatal only when models exist, while a
      // garbled header is always fatal.
      const bool fatal = library ? c.fatal_with_library : c.fatal_without;
      const auto before = contents_below(vault);
      const StartUp got = start_up(home.path());
      if (fatal) {
        // 101 is the exit status expected from a refused start-up.
        EXPECT_EQ(got.status, 101);
        EXPECT_NE(got.error.find("The library database " + db + " " + c.text), std::string::npos)
            << got.error;
        EXPECT_NE(got.error.find("Restore vault.db from a backup, or move the vault folder away"),
                  std::string::npos)
            << got.error;
        auto after = contents_below(vault);
        // .lock is left out of the comparison.
        after.erase(vault + "/.lock");
        EXPECT_EQ(after, before);  // nothing written, the database left as it was
        EXPECT_EQ(fs::exists(db),
                  c.spoil != nullptr && std::string(c.what) != "a missing database");
      } else {
        // Without a library, start-up proceeds quietly and writes nothing to stderr.
        EXPECT_EQ(got.status, 0) << got.error;
        EXPECT_EQ(got.error, "");
        expect_sound_vault(vault);
      }
    }
  }
}

// A database made before the column migrations, as an old release left it.
void old_library(const std::string& home) {
  const std::string vault = home + "/Documents/Kelvane";
  fs::create_directories(vault + "/db");
  auto db = testing::open_vault_db(vault);
  // Sets WAL journal mode on the old database.
  auto wal = db.prepare("PRAGMA journal_mode=WAL");
  ASSERT_TRUE(wal && wal->step());
  // The old schema lacks maker_category in models and folder_path and notes in projects, which the
  // upgrade must add.
  ASSERT_TRUE(
      db.execute("CREATE TABLE models (id TEXT PRIMARY KEY, name TEXT NOT NULL, description TEXT, "
                 "category TEXT NOT NULL, extension TEXT NOT NULL, original_filename TEXT NOT "
                 "NULL, file_path TEXT NOT NULL, thumbnail_path TEXT, metadata TEXT, created_at "
                 "TEXT NOT NULL, updated_at TEXT NOT NULL)"));
  ASSERT_TRUE(db.execute(
      "CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT NOT NULL, created_at TEXT NOT NULL)"));
}

TEST(StartUpSafety, AFailedMigrationStopsStartUp) {
  struct Case {
    const char* what;
    std::function<std::function<void()>(const std::string& vault)> hold;  // returns the release
    const char* engine;
  };
  const Case cases[] = {
      {"another process holds the write lock",
       [](const std::string& vault) -> std::function<void()> {
         auto db = std::make_shared<db::Database>(testing::open_vault_db(vault));
         // BEGIN IMMEDIATE takes the write lock and holds it until the returned release rolls
         // back. The shared_ptr keeps the connection alive inside the lambda.
         EXPECT_TRUE(db->execute("BEGIN IMMEDIATE"));
         return [db] { (void)db->execute("ROLLBACK"); };
       },
       "database is locked"},
      {"the file is read-only",
       [](const std::string& vault) -> std::function<void()> {
         const std::string db = vault + "/db/vault.db";
         // Root writes through permission bits: the file is made immutable.
         fs::permissions(db, fs::perms::owner_read | fs::perms::group_read);
         // chattr +i can fail. immutable records whether the attribute has to be removed again.
         const bool immutable = std::system(("chattr +i '" + db + "' 2>/dev/null").c_str()) == 0;
         return [db, immutable] {
           if (immutable) (void)std::system(("chattr -i '" + db + "'").c_str());
           // Restores the owner's permissions so the temporary home can be removed.
           fs::permissions(db, fs::perms::owner_all);
         };
       },
       "attempt to write a readonly database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    old_library(home.path());
    const std::string vault = home.vault();
    // release runs after the start-up, so the lock or the read-only state lasts through it.
    auto release = c.hold(vault);
    const StartUp got = start_up(home.path());
    release();
    // As root, start-up succeeding means the file couldn't be made read-only, so the case is
    // skipped.
    if (std::string(c.what) == "the file is read-only" && got.status == 0 && ::geteuid() == 0) {
      GTEST_SKIP() << "a read-only file can't be made here";
    }
    EXPECT_EQ(got.status, 101);
    EXPECT_NE(
        got.error.find("The library database " + vault + "/db/vault.db could not be upgraded"),
        std::string::npos)
        << got.error;
    EXPECT_NE(got.error.find(c.engine), std::string::npos) << got.error;
    // Once the cause is gone, the next start upgrades the library.
    EXPECT_EQ(start_up(home.path()).status, 0);
    auto db = testing::open_vault_db(vault);
    // Both queries succeed only if the upgraded columns exist.
    EXPECT_TRUE(db.execute("SELECT maker_category FROM models"));
    EXPECT_TRUE(db.execute("SELECT folder_path, notes FROM projects"));
  }
}

}  // namespace
}  // namespace kelvane
