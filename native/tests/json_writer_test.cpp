/*
 * Checks the exact JSON text produced by the to_json overloads: how strings are escaped, the fixed
 * key order and nulls of Model, Project, Tag and VaultStats records, arrays of records, and an
 * empty optional. One test parses the output back with nlohmann::json to show that metadata is
 * written as a string and not as nested JSON.
 */
#include "models/json_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kelvane {
namespace {

TEST(JsonString, EscapesWhatRfc8259RequiresAndNothingElse) {
  struct Case {
    std::string text;
    std::string json;
  } cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"line\nfeed\ttab\rcr", R"("line\nfeed\ttab\rcr")"},
      {"\b\f", R"("\b\f")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x1f\x01", R"("\u001f\u0001")"},
      {"\x1b", R"("\u001b")"},
      {"slash/stays", R"("slash/stays")"},
      {"Caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x90\x89",
       "\"Caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x90\x89\""},
      {"\x7f", "\"\x7f\""},
      {"", R"("")"},
  };
  // The string_view conversion picks the string overload. The NUL case is built with an explicit
  // length of 5 so that the embedded zero byte reaches to_json instead of ending the literal.
  for (const auto& c : cases) EXPECT_EQ(to_json(std::string_view(c.text)), c.json);
}

// Unset optional fields are written as null, not left out, and the key order is fixed, so the
// whole output can be compared as one string.
TEST(RecordJson, ModelWritesAllThirteenKeysInOrderWithNulls) {
  Model m;
  m.id = "id1";
  m.name = "Dragon";
  m.category = "THREE_D";
  m.extension = "stl";
  m.original_filename = "Dragon.STL";
  m.file_path = "/v/models/id1/files/id1.stl";
  m.maker_category = "other";
  m.created_at = "2026-01-01T00:00:00+00:00";
  m.updated_at = "2026-01-01T00:00:00+00:00";
  EXPECT_EQ(to_json(m),
            R"({"id":"id1","name":"Dragon","description":null,"category":"THREE_D",)"
            R"("extension":"stl","original_filename":"Dragon.STL",)"
            R"("file_path":"/v/models/id1/files/id1.stl","thumbnail_path":null,"metadata":null,)"
            R"("maker_category":"other","created_at":"2026-01-01T00:00:00+00:00",)"
            R"("updated_at":"2026-01-01T00:00:00+00:00","project_id":null})");
}

// metadata holds a JSON document but is written as a JSON string with its inner quotes escaped, so
// a reader has to parse it a second time.
TEST(RecordJson, MetadataIsAStringHoldingEscapedJson) {
  Model m;
  m.metadata = R"({"file_size":42})";
  auto parsed = nlohmann::json::parse(to_json(m));
  ASSERT_TRUE(parsed["metadata"].is_string());
  EXPECT_EQ(parsed["metadata"], R"({"file_size":42})");
  EXPECT_NE(to_json(m).find(R"("metadata":"{\"file_size\":42}")"), std::string::npos);
}

TEST(RecordJson, ProjectTagStatsAndLists) {
  // The aggregate initialiser follows the field order: id, name, created_at, model_count,
  // folder_path, notes.
  Project p{"p1", "Desk", "2026-01-01T00:00:00+00:00", 0, "/v/projects/p1", std::nullopt};
  EXPECT_EQ(to_json(p), R"({"id":"p1","name":"Desk","created_at":"2026-01-01T00:00:00+00:00",)"
                        R"("model_count":0,"folder_path":"/v/projects/p1","notes":null})");
  // model_count is optional, and a missing count is written as null rather than 0.
  p.model_count = std::nullopt;
  EXPECT_NE(to_json(p).find(R"("model_count":null)"), std::string::npos);
  EXPECT_EQ(to_json(Tag{"t", "pla"}), R"({"id":"t","name":"pla"})");
  // Counts are signed 64-bit. A negative value and the largest int64 are both written in full,
  // without clamping or quoting.
  VaultStats s{5, 2, 3, -1, 0, 9223372036854775807};
  EXPECT_EQ(to_json(s),
            R"({"total_models":5,"total_projects":2,"three_d_count":3,)"
            R"("laser_vector_count":-1,"laser_raster_count":0,"other_count":9223372036854775807})");
  // An empty vector gives an empty array with no whitespace inside.
  EXPECT_EQ(to_json(std::vector<Tag>{}), "[]");
  EXPECT_EQ(to_json(std::vector<Tag>{{"a", "x"}, {"b", "y"}}),
            R"([{"id":"a","name":"x"},{"id":"b","name":"y"}])");
  EXPECT_EQ(to_json(std::optional<std::string>()), "null");
}

}  // namespace
}  // namespace kelvane
