#include "db/row_readers.h"

#include <gtest/gtest.h>

namespace kelvane::db {
namespace {

// Readers run against literal SELECTs so each conversion rule is seen alone.
class RowReaders : public ::testing::Test {
 protected:
  Database db_ = *Database::open(":memory:");
};

TEST_F(RowReaders, ModelConversionRules) {
  const char* base = "SELECT 'id', 'n', %s, 'THREE_D', 'stl', '', '/f', NULL, NULL, %s, 't1', 't2'";
  struct Case {
    const char* description;
    const char* maker;
    bool ok;
    std::optional<std::string> want_description;
    std::string want_maker;
    std::string error;
  } cases[] = {
      {"NULL", "'tool'", true, std::nullopt, "tool", ""},
      {"''", "NULL", true, std::string(""), "other", ""},
      {"'d'", "''", true, std::string("d"), "", ""},
      {"5", "'x'", false, {}, "", "Invalid column type Integer at index: 2, name: 5"},
      {"NULL", "1.5", false, {}, "", "Invalid column type Real at index: 9, name: 1.5"},
      {"X'00'", "'x'", false, {}, "", "Invalid column type Blob at index: 2, name: X'00'"},
  };
  for (const auto& c : cases) {
    char sql[256];
    std::snprintf(sql, sizeof sql, base, c.description, c.maker);
    auto m = query_one(db_, sql, row_to_model);
    ASSERT_EQ(m.has_value(), c.ok) << sql;
    if (c.ok) {
      EXPECT_EQ(m->description, c.want_description);
      EXPECT_EQ(m->maker_category, c.want_maker);
      EXPECT_EQ(m->project_id, std::nullopt);
    } else {
      EXPECT_EQ(m.error(), c.error);
    }
  }
  auto null_name = query_one(
      db_, "SELECT 'id', NULL AS name, NULL, 'c', 'e', 'o', 'f', NULL, NULL, NULL, 't', 't'",
      row_to_model);
  EXPECT_EQ(null_name.error(), "Invalid column type Null at index: 1, name: name");
  auto bad_utf8 = query_one(
      db_, "SELECT 'id', CAST(X'FF' AS TEXT), NULL, 'c', 'e', 'o', 'f', NULL, NULL, NULL, 't', 't'",
      row_to_model);
  EXPECT_FALSE(bad_utf8);
}

TEST_F(RowReaders, ProjectAndListPolicies) {
  auto p = query_one(db_, "SELECT 'p', 'P', 't', NULL, '', ''", row_to_project);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->model_count, std::nullopt);
  EXPECT_EQ(p->folder_path, std::nullopt);
  EXPECT_EQ(p->notes, std::nullopt);
  EXPECT_EQ(query_one(db_, "SELECT 'p', 'P', 't', 1.0, '', ''", row_to_project).error(),
            "Invalid column type Real at index: 3, name: 1.0");

  // A row that fails to convert is left out of a list; the others stay in order.
  auto tags = query_list(
      db_, "SELECT 'a', 'x' UNION ALL SELECT 'b', NULL UNION ALL SELECT 'c', 'z'", row_to_tag);
  ASSERT_TRUE(tags);
  ASSERT_EQ(tags->size(), 2u);
  EXPECT_EQ((*tags)[0].id, "a");
  EXPECT_EQ((*tags)[1].id, "c");

  // A step that fails (here the engine's integer overflow; damaged pages
  // and I/O errors alike) fails the whole list instead of shortening it.
  const char* failing = "SELECT 'a', 'x' UNION ALL SELECT 'b', abs(-9223372036854775807 - 1)";
  EXPECT_EQ(query_list(db_, failing, row_to_tag).error(), "integer overflow");
  const char* failing_model =
      "SELECT 'x', 'x', NULL, 'c', 'e', 'o', 'f', NULL, NULL, NULL, 't', 't' UNION ALL "
      "SELECT 'y', 'y', NULL, 'c', 'e', 'o', 'f', NULL, NULL, NULL, 't', "
      "abs(-9223372036854775807 - 1)";
  EXPECT_EQ(query_list_json(db_, failing_model, read_model_into).error(), "integer overflow");

  auto with_project = query_one(
      db_, "SELECT 'id', 'n', NULL, 'c', 'e', 'o', 'f', NULL, NULL, NULL, 't', 't', 'proj'",
      row_to_model_with_project);
  EXPECT_EQ(with_project->project_id, "proj");
}

// The model lists are written row by row into one reused record. Whatever the
// previous row left in it (a long text, a description, a project) must not
// show through in the next, and a row that fails to convert is left out.
TEST_F(RowReaders, StreamedModelListMatchesTheRecordList) {
  const char* sql =
      "SELECT 'a', 'a very long name that needs storage of its own', 'described', 'THREE_D', "
      "'stl', 'a.stl', '/vault/models/a/files/a.stl', '/t/a.png', '{\"file_size\":1}', 'tool', "
      "'t1', 't1', 'p1' "
      "UNION ALL SELECT 'b', 'b', NULL, 'THREE_D', 'stl', '', '/f', NULL, NULL, NULL, 't2', 't2', "
      "NULL "
      "UNION ALL SELECT 'bad', NULL, NULL, 'c', 'e', 'o', 'f', NULL, NULL, NULL, 't', 't', 'p9' "
      "UNION ALL SELECT 'c', 'quote \" and \\', '', 'LASER_VECTOR', 'svg', 'c.svg', '/c', "
      "'/t/c.png', "
      "NULL, 'art', 't3', 't3', 'p2' "
      "UNION ALL SELECT 'd', 'd', NULL, 'OTHER', 'txt', 'd.txt', '/d', NULL, NULL, '', 't4', 't4', "
      "NULL";
  auto records = query_list(db_, sql, row_to_model_with_project);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 4u);

  auto stmt = db_.prepare(sql);
  ASSERT_TRUE(stmt);
  std::string streamed = read_list_json(*stmt, read_model_with_project_into)->json;
  EXPECT_EQ(streamed, to_json(*records));
  EXPECT_EQ(streamed.find("\"id\":\"bad\""), std::string::npos);

  // Without the project column the record's project stays null throughout.
  auto plain =
      query_list_json(db_, "SELECT 'x', 'x', NULL, 'c', 'e', 'o', 'f', NULL, NULL, NULL, 't', 't'",
                      read_model_into);
  ASSERT_TRUE(plain);
  EXPECT_NE(plain->json.find("\"project_id\":null"), std::string::npos);
  EXPECT_EQ(query_list_json(db_, "SELECT 1 WHERE 0", read_model_into)->json, "[]");
}

}  // namespace
}  // namespace kelvane::db
