#include "db/database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/row_readers.h"
#include "db/schema.h"

namespace kelvane::db {
namespace {

class DatabaseTest : public ::testing::Test {
 protected:
  // Removes any folder left from an earlier run before creating it, so each test starts empty and
  // path_ names a file that doesn't exist yet.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kelvane-db-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "vault.db").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::vector<std::string> columns(Database& db, const std::string& table) {
    auto stmt = db.prepare("SELECT name FROM pragma_table_info('" + table + "')");
    std::vector<std::string> out;
    while (*stmt->step()) out.push_back(*stmt->text(0));
    return out;
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(DatabaseTest, SchemaScriptIsTheKnownText) {
  // The exact length fails this test on any edit to the script, and the script itself must switch
  // the journal to WAL.
  EXPECT_EQ(schema_script().size(), 1537u);
  EXPECT_TRUE(schema_script().find("PRAGMA journal_mode=WAL;") != std::string_view::npos);
}

TEST_F(DatabaseTest, NewFileGetsTablesMigrationsAndWal) {
  ASSERT_TRUE(initialize_database(path_));
  auto db = Database::open(path_);
  ASSERT_TRUE(db);
  // Order is checked, not just presence: maker_category, folder_path and notes come last, where
  // the migrations append them.
  EXPECT_EQ(columns(*db, "models"),
            (std::vector<std::string>{"id", "name", "description", "category", "extension",
                                      "original_filename", "file_path", "thumbnail_path",
                                      "metadata", "created_at", "updated_at", "maker_category"}));
  EXPECT_EQ(columns(*db, "projects"),
            (std::vector<std::string>{"id", "name", "created_at", "folder_path", "notes"}));
  EXPECT_EQ(columns(*db, "project_models"),
            (std::vector<std::string>{"id", "project_id", "model_id"}));
  EXPECT_EQ(columns(*db, "tags"), (std::vector<std::string>{"id", "name"}));
  EXPECT_EQ(columns(*db, "model_tags"), (std::vector<std::string>{"id", "model_id", "tag_id"}));
  auto mode = db->prepare("PRAGMA journal_mode");
  ASSERT_TRUE(*mode->step());
  EXPECT_EQ(*mode->text(0), "wal");
  // Running again succeeds and changes nothing, though the migrations fail.
  ASSERT_TRUE(initialize_database(path_));
  // Still five columns, so the second run added no duplicate folder_path or notes.
  EXPECT_EQ(columns(*db, "projects").size(), 5u);
}

// Builds the older layout without maker_category, folder_path and notes. Initialization must keep
// the existing rows, give the old model maker_category "other" and leave the new project columns
// NULL.
TEST_F(DatabaseTest, OldFileKeepsRowsAndGainsDefaults) {
  {
    // Opened in its own block so that this connection closes before initialize_database reopens
    // the file.
    auto db = Database::open(path_);
    ASSERT_TRUE(db->execute(
        "CREATE TABLE models (id TEXT PRIMARY KEY, name TEXT NOT NULL, description TEXT, "
        "category TEXT NOT NULL, extension TEXT NOT NULL, original_filename TEXT NOT NULL, "
        "file_path TEXT NOT NULL, thumbnail_path TEXT, metadata TEXT, created_at TEXT NOT NULL, "
        "updated_at TEXT NOT NULL)"));
    ASSERT_TRUE(
        db->execute("CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT NOT NULL, created_at "
                    "TEXT NOT NULL)"));
    ASSERT_TRUE(db->execute(
        "INSERT INTO models VALUES ('m','n',NULL,'OTHER','','','/f',NULL,NULL,'t','t')"));
    ASSERT_TRUE(db->execute("INSERT INTO projects VALUES ('p','P','t')"));
  }
  ASSERT_TRUE(initialize_database(path_));
  auto db = Database::open(path_);
  auto m = query_one(*db, std::string("SELECT ") + kModelColumns + " FROM models", row_to_model);
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->maker_category, "other");
  auto p = query_one(*db, "SELECT id, name, created_at, 0, folder_path, notes FROM projects",
                     row_to_project);
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->folder_path, std::nullopt);
  EXPECT_EQ(p->notes, std::nullopt);
}

TEST_F(DatabaseTest, ErrorTexts) {
  // A missing folder: the engine makes the file but never its folder.
  std::string missing = (dir_ / "nope" / "vault.db").string();
  // The folder doesn't exist, so opening fails; the message appends the path to SQLite's own text.
  auto bad = Database::open(missing);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "unable to open database file: " + missing);
  EXPECT_EQ(initialize_database(missing).error(), "unable to open database file: " + missing);

  ASSERT_TRUE(initialize_database(path_));
  auto db = Database::open(path_);
  auto prep = db->prepare("SELECT * FROM missing_table");
  ASSERT_FALSE(prep);
  // Releases before 3.45 give no offset for a missing table, only the message.
  EXPECT_TRUE(prep.error() == "no such table: missing_table" ||
              prep.error() ==
                  "no such table: missing_table in SELECT * FROM missing_table at offset 14")
      << prep.error();
  auto syntax = db->prepare("SELECT FROM tags");
  // Syntax errors carry the SQL and the byte offset of the bad token: "SELECT " is 7 bytes, so
  // FROM starts at offset 7.
  EXPECT_EQ(syntax.error(), "near \"FROM\": syntax error in SELECT FROM tags at offset 7");

  // The parameter count is checked before the statement runs: two values for one placeholder are
  // refused.
  auto count = execute(*db, "DELETE FROM tags WHERE id = ?1", std::string("a"), std::string("b"));
  EXPECT_EQ(count.error(), "Wrong number of parameters passed to query. Got 2, needed 1");

  // Foreign keys are on for this connection, so a link to rows that don't exist is refused.
  auto fk = execute(*db, "INSERT INTO model_tags (id, model_id, tag_id) VALUES (?1, ?2, ?3)",
                    std::string("l"), std::string("no-model"), std::string("no-tag"));
  EXPECT_EQ(fk.error(), "FOREIGN KEY constraint failed");

  ASSERT_TRUE(execute(*db, "INSERT INTO tags (id, name) VALUES (?1, ?2)", std::string("1"),
                      std::string("pla")));
  auto dup = execute(*db, "INSERT INTO tags (id, name) VALUES (?1, ?2)", std::string("2"),
                     std::string("pla"));
  EXPECT_EQ(dup.error(), "UNIQUE constraint failed: tags.name");
  // The uniqueness of tag names is case-sensitive, so "PLA" is accepted beside "pla".
  EXPECT_TRUE(execute(*db, "INSERT INTO tags (id, name) VALUES (?1, ?2)", std::string("3"),
                      std::string("PLA")));

  // query_one treats zero rows as an error, not as an empty result.
  auto none =
      query_one(*db, "SELECT id, name FROM tags WHERE id = ?1", row_to_tag, std::string("zzz"));
  EXPECT_EQ(none.error(), "Query returned no rows");
}

// bind_list takes a vector whose length is known only at run time. The needed count is the number
// of distinct placeholders, so ?1 used twice takes one value, and a count off either way fails
// with the same text that execute gives.
TEST_F(DatabaseTest, BindsAListKnownOnlyAtRunTime) {
  ASSERT_TRUE(initialize_database(path_));
  auto db = Database::open(path_);
  ASSERT_TRUE(db);
  struct Case {
    const char* sql;
    std::vector<std::string> values;
    std::string answer_or_error;
  };
  const Case cases[] = {
      {"SELECT 'none'", {}, "none"},
      {"SELECT ?1 || ?1", {"x"}, "xx"},  // a number used twice is bound once
      {"SELECT ?1 || ?2 || ?3 || ?4 || ?5 || ?6 || ?7 || ?8",
       {"a", "b", "c", "d", "e", "f", "g", "h"},
       "abcdefgh"},
      {"SELECT ?1 || ?2", {"a"}, "Wrong number of parameters passed to query. Got 1, needed 2"},
      {"SELECT ?1", {"a", "b"}, "Wrong number of parameters passed to query. Got 2, needed 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    auto stmt = db->prepare(c.sql);
    ASSERT_TRUE(stmt) << stmt.error();
    auto bound = stmt->bind_list(c.values);
    if (!bound) {
      EXPECT_EQ(bound.error(), c.answer_or_error);
      continue;
    }
    ASSERT_TRUE(*stmt->step());
    EXPECT_EQ(*stmt->text(0), c.answer_or_error);
  }
}

TEST_F(DatabaseTest, ConnectionSettings) {
  ASSERT_TRUE(initialize_database(path_));
  auto db = Database::open(path_);
  ASSERT_TRUE(db);
  auto pragma = [&](const char* sql) {
    return query_one(*db, sql, [](const Statement& s) { return s.integer(0); });
  };
  EXPECT_EQ(*pragma("PRAGMA foreign_keys"), 1);
  // synchronous reports its level as a number, and 1 is NORMAL.
  EXPECT_EQ(*pragma("PRAGMA synchronous"), 1);  // NORMAL
  auto mode = query_one(*db, "PRAGMA journal_mode", [](const Statement& s) { return s.text(0); });
  EXPECT_EQ(*mode, "wal");
}

// Deleting a project removes its project_models links but keeps the linked model; deleting the
// model then removes its model_tags links.
TEST_F(DatabaseTest, CascadesRemoveLinksButNotModels) {
  ASSERT_TRUE(initialize_database(path_));
  auto db = Database::open(path_);
  ASSERT_TRUE(
      db->execute("INSERT INTO models (id,name,category,extension,original_filename,"
                  "file_path,created_at,updated_at) VALUES ('m','n','OTHER','','','/f','t','t')"));
  ASSERT_TRUE(db->execute("INSERT INTO projects (id,name,created_at) VALUES ('p','P','t')"));
  ASSERT_TRUE(db->execute("INSERT INTO tags VALUES ('t','x')"));
  ASSERT_TRUE(db->execute("INSERT INTO project_models VALUES ('l1','p','m')"));
  ASSERT_TRUE(db->execute("INSERT INTO model_tags VALUES ('l2','m','t')"));
  ASSERT_TRUE(db->execute("DELETE FROM projects WHERE id='p'"));
  auto n = query_one(*db, "SELECT COUNT(*) FROM project_models",
                     [](const Statement& s) { return s.integer(0); });
  EXPECT_EQ(*n, 0);
  n = query_one(*db, "SELECT COUNT(*) FROM models",
                [](const Statement& s) { return s.integer(0); });
  EXPECT_EQ(*n, 1);
  ASSERT_TRUE(db->execute("DELETE FROM models WHERE id='m'"));
  n = query_one(*db, "SELECT COUNT(*) FROM model_tags",
                [](const Statement& s) { return s.integer(0); });
  EXPECT_EQ(*n, 0);
}

}  // namespace
}  // namespace kelvane::db
