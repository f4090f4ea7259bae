// The model commands through the driver: the filtered list, reading, editing,
// deleting, the recent list, a project's list and the counts.
#include "commands/model_commands.h"

#include <gtest/gtest.h>

#include "db/database.h"
#include "library_commands_test.h"

namespace kelvane::testing {
namespace {

using nlohmann::json;
using Ids = std::vector<std::string>;

// A JSON null, used both to send an explicit null argument and to expect a null field in an
// answer.
const json kNull = nullptr;

// Four models, newest first: d, c, b, a. Projects P and Q; tags T and U.
//   a  Bracket      THREE_D stl  functional   in P, tagged T
//   b  hinge        THREE_D 3mf  mechanical   in P and Q, tagged T and U
//   c  Sign         LASER_VECTOR svg  art     file wall_bracket.svg, tagged U
//   d  50%_off      LASER_RASTER png  other   no links
class ModelList : public ::testing::Test {
 protected:
  // gtest builds a new fixture, and so a new Library with its own vault, for every test, so these
  // rows never carry over between tests. The created_at days rise from a to d, which gives the
  // newest-first order that every unfiltered list expects.
  void SetUp() override {
    lib.add_model({.id = "a",
                   .name = "Bracket",
                   .category = "THREE_D",
                   .extension = "stl",
                   .original_filename = "bracket.stl",
                   .maker_category = "functional",
                   .created_at = "2024-01-01T00:00:00+00:00"});
    lib.add_model({.id = "b",
                   .name = "hinge",
                   .category = "THREE_D",
                   .extension = "3mf",
                   .original_filename = "hinge.3mf",
                   .maker_category = "mechanical",
                   .created_at = "2024-01-02T00:00:00+00:00"});
    lib.add_model({.id = "c",
                   .name = "Sign",
                   .category = "LASER_VECTOR",
                   .extension = "svg",
                   .original_filename = "wall_bracket.svg",
                   .maker_category = "art",
                   .created_at = "2024-01-03T00:00:00+00:00"});
    // d keeps the seed's default maker category, other, and its name holds the % and _ characters
    // that the search cases look for.
    lib.add_model({.id = "d",
                   .name = "50%_off",
                   .category = "LASER_RASTER",
                   .extension = "png",
                   .original_filename = "sale.png",
                   .created_at = "2024-01-04T00:00:00+00:00"});
    lib.add_project("P");
    lib.add_project("Q");
    // Link ids are built from both ids, so each pair gets its own row; b is linked twice so that a
    // join on the links could repeat it.
    lib.link("P", "a");
    lib.link("P", "b");
    lib.link("Q", "b");
    lib.add_tag("T", "tee");
    lib.add_tag("U", "you");
    lib.tag("a", "T");
    lib.tag("b", "T");
    lib.tag("b", "U");
    lib.tag("c", "U");
  }

  // Returns only the ids in answer order, so each case checks both which models come back and
  // their order.
  Ids list(const json& args) { return ids(ok(lib.call("get_models", args))); }

  Library lib;
};

// Filters combine with AND: "one of six off" differs from "all six" only in maker category and
// gets nothing. Extension matches exactly and with case, unlike search, and an unknown project
// gives an empty list rather than an error. In "category and search", search alone would give c
// and a, and the category leaves c.
TEST_F(ModelList, FiltersCombineInTheirOwnOrder) {
  struct Case {
    const char* what;
    json args;
    Ids expected;
  } cases[] = {
      {"no filter", json::object(), {"d", "c", "b", "a"}},
      {"all null",
       {{"category", kNull},
        {"extension", kNull},
        {"projectId", kNull},
        {"tagId", kNull},
        {"search", kNull},
        {"makerCategory", kNull}},
       {"d", "c", "b", "a"}},
      {"project", {{"projectId", "P"}}, {"b", "a"}},
      {"tag", {{"tagId", "U"}}, {"c", "b"}},
      // Project is ?1 and tag ?2 whatever the request's order.
      {"tag then project", {{"tagId", "U"}, {"projectId", "P"}}, {"b"}},
      {"project then tag", {{"projectId", "Q"}, {"tagId", "T"}}, {"b"}},
      {"category and search", {{"search", "bracket"}, {"category", "LASER_VECTOR"}}, {"c"}},
      {"extension", {{"extension", "3mf"}}, {"b"}},
      {"upper-case extension", {{"extension", "STL"}}, {}},
      {"maker category", {{"makerCategory", "art"}}, {"c"}},
      {"all six",
       {{"category", "THREE_D"},
        {"extension", "3mf"},
        {"projectId", "Q"},
        {"tagId", "U"},
        {"search", "HIN"},
        {"makerCategory", "mechanical"}},
       {"b"}},
      {"one of six off",
       {{"category", "THREE_D"},
        {"extension", "3mf"},
        {"projectId", "Q"},
        {"tagId", "U"},
        {"search", "HIN"},
        {"makerCategory", "art"}},
       {}},
      {"unknown project", {{"projectId", "nope"}}, {}},
  };
  // All cases share one test, so each failure carries the case's label to show which one broke.
  for (const auto& c : cases) EXPECT_EQ(list(c.args), c.expected) << c.what;
}

// An empty string counts as a given filter, not as an absent one: for the five exact filters it
// matches no model, while an empty search keeps all four.
TEST_F(ModelList, EmptyTextsAreFilters) {
  struct Case {
    const char* key;
    Ids expected;
  } cases[] = {
      {"category", {}}, {"extension", {}},     {"projectId", {}},
      {"tagId", {}},    {"makerCategory", {}}, {"search", {"d", "c", "b", "a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(list({{c.key, ""}}), c.expected) << c.key;
}

// Search looks at the file name as well as the name, ignores letter case, and passes % and _
// through as LIKE wildcards. Trace of "0%_" on d's name 50%_off: 0 matches, % takes any run, and _
// takes one more character, so d matches; no other name or file name holds a 0.
TEST_F(ModelList, SearchIsLikeWithoutCaseForLettersAndKeepsWildcards) {
  struct Case {
    const char* search;
    Ids expected;
  } cases[] = {
      {"bracket", {"c", "a"}},  // name Bracket, and c's file name wall_bracket.svg
      {"BRACKET", {"c", "a"}},
      {"HiNgE", {"b"}},
      {"%", {"d", "c", "b", "a"}},  // not escaped: matches everything
      {"l_b", {"c"}},               // "_" matches one character: wall_bracket
      {"0%_", {"d"}},
      {"x%y", {}},
      {" bracket", {}},  // not trimmed
  };
  for (const auto& c : cases) EXPECT_EQ(list({{"search", c.search}}), c.expected) << c.search;
}

// The unfiltered list carries one project_id per model, null when the model has no project link;
// tags alone do not give one.
TEST_F(ModelList, EachModelOnceWithOneOfItsProjects) {
  auto all = ok(lib.call("get_models"));
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0]["project_id"], kNull);  // d: no links
  EXPECT_EQ(all[1]["project_id"], kNull);  // c: tags only
  EXPECT_EQ(all[3]["project_id"], "P");    // a
  // b sits in both P and Q, and the answer may name either, so both are accepted.
  EXPECT_TRUE(all[2]["project_id"] == "P" || all[2]["project_id"] == "Q");
  // b is in two projects and has two tags: still listed once per filter.
  for (json args : {json{{"projectId", "Q"}}, json{{"tagId", "T"}}, json{{"tagId", "U"}}}) {
    // Filtering by Q, T or U goes through link tables where b has several rows; each filter must
    // still list b exactly once, with one of its projects.
    auto rows = ok(lib.call("get_models", args));
    int seen = 0;
    for (const auto& m : rows) {
      if (m["id"] == "b") {
        ++seen;
        EXPECT_TRUE(m["project_id"] == "P" || m["project_id"] == "Q") << args.dump();
      }
    }
    EXPECT_EQ(seen, 1) << args.dump();
  }
}

// A row whose stored value has the wrong type is left out of the list while the others still come
// back; get_model on such a row fails instead, naming the column's index and name.
TEST_F(ModelList, RowsThatCannotBeReadAreSkipped) {
  // Stores blobs in the name of c and the created_at of a, columns the reader expects as text.
  lib.sql("UPDATE models SET name = X'4f776c' WHERE id = 'c'");
  lib.sql("UPDATE models SET created_at = X'00' WHERE id = 'a'");
  EXPECT_EQ(list(json::object()), (Ids{"d", "b"}));
  EXPECT_EQ(err(lib.call("get_model", {{"id", "c"}})),
            "Invalid column type Blob at index: 1, name: name");
}

// The exact answer line fixes the key order. project_id is null although m is linked to P, the
// empty description and extension stay empty strings rather than null, and metadata comes back as
// the text add_model stored.
TEST(ModelCommands, GetModelReadsOneRowWithoutProject) {
  Library lib;
  lib.add_model({.id = "m",
                 .name = "Owl",
                 .description = "",
                 .category = "OTHER",
                 .extension = "",
                 .original_filename = "README",
                 .file_path = "/v/m.",
                 .thumbnail_path = "/v/m.png",
                 .maker_category = "prop"});
  lib.add_project("P");
  lib.link("P", "m");
  EXPECT_EQ(lib.raw("get_model", {{"id", "m"}}),
            R"({"ok":{"id":"m","name":"Owl","description":"","category":"OTHER","extension":"",)"
            R"("original_filename":"README","file_path":"/v/m.","thumbnail_path":"/v/m.png",)"
            R"("metadata":"{\"file_size\":1}","maker_category":"prop",)"
            R"("created_at":"2024-01-01T00:00:00+00:00","updated_at":"2024-01-01T00:00:00+00:00",)"
            R"("project_id":null}})");
  // Ids match with case: M finds nothing and fails with the no-rows error.
  EXPECT_EQ(err(lib.call("get_model", {{"id", "M"}})), "Query returned no rows");
  lib.sql("UPDATE models SET description = NULL WHERE id = 'm'");
  // A NULL description reads back as JSON null, distinct from the empty string above.
  EXPECT_EQ(ok(lib.call("get_model", {{"id", "m"}}))["description"], kNull);
}

// The cases run in turn on the same row, each starting from what the previous one left. An absent
// or null description becomes null, an absent or null maker category becomes other, and given
// texts are stored untouched, spaces included.
TEST(ModelCommands, UpdateModelChangesThreeFieldsAndReadsBack) {
  Library lib;
  lib.add_model({.id = "m",
                 .name = "Owl",
                 .description = "old",
                 .maker_category = "art",
                 .created_at = "2020-01-01T00:00:00+00:00"});
  struct Case {
    const char* what;
    json args;
    json name, description, maker;
  } cases[] = {
      {"all given",
       {{"id", "m"}, {"name", "Big Owl"}, {"description", "new"}, {"makerCategory", "decorative"}},
       "Big Owl",
       "new",
       "decorative"},
      {"absent description clears it, absent maker is other",
       {{"id", "m"}, {"name", "Owl"}},
       "Owl",
       kNull,
       "other"},
      {"null values",
       {{"id", "m"}, {"name", ""}, {"description", kNull}, {"makerCategory", kNull}},
       "",
       kNull,
       "other"},
      {"texts unchanged",
       {{"id", "m"}, {"name", " x "}, {"description", ""}, {"makerCategory", "Not Offered"}},
       " x ",
       "",
       "Not Offered"},
  };
  for (const auto& c : cases) {
    auto m = ok(lib.call("update_model", c.args));
    EXPECT_EQ(m["name"], c.name) << c.what;
    EXPECT_EQ(m["description"], c.description) << c.what;
    EXPECT_EQ(m["maker_category"], c.maker) << c.what;
    EXPECT_EQ(m["created_at"], "2020-01-01T00:00:00+00:00") << c.what;
    // add_model sets updated_at equal to created_at, so a different value shows the update wrote a
    // new time while created_at stayed.
    EXPECT_NE(m["updated_at"], "2020-01-01T00:00:00+00:00") << c.what;
    EXPECT_EQ(m["file_path"], "/nowhere/part.stl") << c.what;
    EXPECT_EQ(m["project_id"], kNull) << c.what;
    // The answer of update_model must equal a fresh read, so it reports the row as stored.
    EXPECT_EQ(ok(lib.call("get_model", {{"id", "m"}})), m) << c.what;
  }
}

// An unknown id fails with the no-rows error, leaves m unchanged and adds no row.
TEST(ModelCommands, UpdateOfUnknownIdChangesNothingAndFails) {
  Library lib;
  lib.add_model({.id = "m", .name = "Owl"});
  EXPECT_EQ(err(lib.call("update_model", {{"id", "x"}, {"name", "New"}})),
            "Query returned no rows");
  EXPECT_EQ(lib.text("SELECT name FROM models WHERE id = 'm'"), "Owl");
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM models"), 1);
}

// Deleting m removes its row and its project and tag links but keeps the tag and the project
// themselves, and deletes the file and thumbnail the row names.
TEST(ModelCommands, DeleteModelRemovesRowLinksAndItsTwoFiles) {
  Library lib;
  std::string dir = lib.vault() + "/models/m";
  write_file(dir + "/files/m.stl", "solid");
  write_file(dir + "/images/m.png", "png");
  write_file(dir + "/images/m_cover.jpg", "old cover");
  lib.add_model(
      {.id = "m", .file_path = dir + "/files/m.stl", .thumbnail_path = dir + "/images/m.png"});
  lib.add_project("P");
  lib.link("P", "m");
  lib.add_tag("T", "tee");
  lib.tag("m", "T");

  // delete_model answers null on success.
  EXPECT_EQ(ok(lib.call("delete_model", {{"id", "m"}})), kNull);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM models"), 0);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM project_models"), 0);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM model_tags"), 0);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM tags"), 1);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM projects"), 1);
  EXPECT_FALSE(exists(dir + "/files/m.stl"));
  EXPECT_FALSE(exists(dir + "/images/m.png"));
  // Only the two named files go.
  EXPECT_TRUE(exists(dir + "/images/m_cover.jpg"));
  EXPECT_TRUE(is_dir(dir + "/files"));
}

// Files that were never written do not make deletion fail; an id differing only in case fails and
// keeps both the row and the file it names.
TEST(ModelCommands, DeleteModelEdgeCases) {
  Library lib;
  lib.add_model({.id = "gone",
                 .file_path = lib.vault() + "/models/gone/files/gone.stl",
                 .thumbnail_path = lib.vault() + "/models/gone/images/gone.png"});
  EXPECT_EQ(ok(lib.call("delete_model", {{"id", "gone"}})), kNull) << "files already gone";

  write_file(lib.vault() + "/keep.stl", "keep");
  lib.add_model({.id = "m", .file_path = lib.vault() + "/keep.stl"});
  EXPECT_EQ(err(lib.call("delete_model", {{"id", "M"}})), "Query returned no rows");
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM models"), 1);
  EXPECT_TRUE(exists(lib.vault() + "/keep.stl"));
}

// Both rows name the same file: the first delete keeps it, since the other row still names it, and
// the second delete removes it. Each row's own thumbnail goes with that row.
TEST(ModelCommands, DeleteModelKeepsAFileThatAnotherRowStillNames) {
  Library lib;
  std::string shared = lib.vault() + "/projects/P/files/part.stl";
  write_file(shared, "solid");
  write_file(lib.vault() + "/projects/P/images/one.png", "1");
  write_file(lib.vault() + "/projects/P/images/two.png", "2");
  lib.add_model({.id = "one",
                 .file_path = shared,
                 .thumbnail_path = lib.vault() + "/projects/P/images/one.png"});
  lib.add_model({.id = "two",
                 .file_path = shared,
                 .thumbnail_path = lib.vault() + "/projects/P/images/two.png"});

  EXPECT_EQ(ok(lib.call("delete_model", {{"id", "one"}})), kNull);
  EXPECT_EQ(read_file(shared), "solid");
  EXPECT_FALSE(exists(lib.vault() + "/projects/P/images/one.png"));
  EXPECT_EQ(ok(lib.call("delete_model", {{"id", "two"}})), kNull);
  EXPECT_FALSE(exists(shared));
  EXPECT_FALSE(exists(lib.vault() + "/projects/P/images/two.png"));
}

// Rows come newest first by created_at, and b's fractional seconds still place it between c and a.
// Limit 0 gives none, -1 gives all, and a limit above the count gives all.
TEST(ModelCommands, RecentModels) {
  Library lib;
  lib.add_model({.id = "a", .created_at = "2024-01-01T00:00:00+00:00"});
  lib.add_model({.id = "c", .created_at = "2024-01-03T00:00:00+00:00"});
  lib.add_model({.id = "b", .created_at = "2024-01-02T00:00:00.5+00:00"});
  lib.add_project("P");
  lib.link("P", "a");
  struct Case {
    int64_t limit;
    Ids expected;
  } cases[] = {{0, {}}, {-1, {"c", "b", "a"}}, {2, {"c", "b"}}, {10, {"c", "b", "a"}}};
  for (const auto& c : cases) {
    auto rows = ok(lib.call("get_recent_models", {{"limit", c.limit}}));
    EXPECT_EQ(ids(rows), c.expected) << c.limit;
    // project_id is null in every row, even for a, which is linked to P.
    for (const auto& m : rows) EXPECT_EQ(m["project_id"], kNull);
  }
}

// Only models linked to the project come back, newest first, each with a null project_id; a
// project with no links and an unknown id both give an empty array, not an error.
TEST(ModelCommands, ProjectModels) {
  Library lib;
  lib.add_model({.id = "a", .created_at = "2024-01-01T00:00:00+00:00"});
  lib.add_model({.id = "b", .created_at = "2024-01-02T00:00:00+00:00"});
  lib.add_model({.id = "c", .created_at = "2024-01-03T00:00:00+00:00"});
  lib.add_project("P");
  lib.add_project("E");
  lib.link("P", "a");
  lib.link("P", "c");
  auto rows = ok(lib.call("get_project_models", {{"projectId", "P"}}));
  EXPECT_EQ(ids(rows), (Ids{"c", "a"}));
  for (const auto& m : rows) EXPECT_EQ(m["project_id"], kNull);
  EXPECT_EQ(ok(lib.call("get_project_models", {{"projectId", "E"}})), json::array());
  EXPECT_EQ(ok(lib.call("get_project_models", {{"projectId", "none"}})), json::array());
}

// Categories are counted with case: three_d and CUSTOM raise only total_models, so the 7 models
// give 2, 1, 1 and 1 across the four category counts.
TEST(ModelCommands, StatsCountTheLibrary) {
  Library lib;
  EXPECT_EQ(lib.raw("get_stats"),
            R"({"ok":{"total_models":0,"total_projects":0,"three_d_count":0,)"
            R"("laser_vector_count":0,"laser_raster_count":0,"other_count":0}})");
  const char* categories[] = {"THREE_D", "THREE_D", "LASER_VECTOR", "LASER_RASTER",
                              "OTHER",   "three_d", "CUSTOM"};
  int i = 0;
  // Ids are "0" to "6", one for each entry in the array.
  for (const char* c : categories) lib.add_model({.id = std::to_string(i++), .category = c});
  lib.add_project("P");
  EXPECT_EQ(lib.raw("get_stats"),
            R"({"ok":{"total_models":7,"total_projects":1,"three_d_count":2,)"
            R"("laser_vector_count":1,"laser_raster_count":1,"other_count":1}})");
}

// get_stats is called directly, not through the driver, on a database that holds only a two-column
// models table and no projects table.
TEST(ModelCommands, StatsReadZeroForACountThatFails) {
  // A database without the projects table: that one count fails, the rest run.
  TempHome home;
  std::string path = home.path() + "/partial.db";
  {
    // The inner block closes this Database before AppState opens the same file.
    auto db = db::Database::open(path);
    ASSERT_TRUE(db) << db.error();
    ASSERT_TRUE(db->execute("CREATE TABLE models (id TEXT, category TEXT)"));
    ASSERT_TRUE(db->execute("INSERT INTO models VALUES ('a', 'THREE_D')"));
    ASSERT_TRUE(db->execute("INSERT INTO models VALUES ('b', 'OTHER')"));
  }
  AppState state(path, home.path());
  auto stats = get_stats(state);
  ASSERT_TRUE(stats) << stats.error();
  // The failing projects count reads as 0, while the model counts are still taken from the two
  // rows.
  EXPECT_EQ(stats->total_models, 2);
  EXPECT_EQ(stats->total_projects, 0);
  EXPECT_EQ(stats->three_d_count, 1);
  EXPECT_EQ(stats->other_count, 1);

  // When the database file cannot be opened at all, get_stats fails as a whole, and its message
  // ends with the path.
  AppState nowhere(home.path() + "/no/such/folder/vault.db", home.path());
  auto failed = get_stats(nowhere);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            "unable to open database file: " + home.path() + "/no/such/folder/vault.db");
}

}  // namespace
}  // namespace kelvane::testing
