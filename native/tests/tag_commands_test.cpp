// The tag commands through the driver: tags by name, links, a model's tags.
#include <gtest/gtest.h>

#include "library_commands_test.h"

namespace kelvane::testing {
namespace {

using nlohmann::json;
using Names = std::vector<std::string>;

const json kNull = nullptr;

// Collects the tags' name fields in list order, so sort order can be compared.
Names names(const json& list) {
  Names out;
  for (const auto& t : list) out.push_back(t["name"]);
  return out;
}

// create_tag finds or creates a tag by exact name. A second PLA call answers the same tag, with
// its 36-character id, and adds no row.
TEST(TagCommands, CreateTagAnswersTheTagStoredUnderTheName) {
  Library lib;
  EXPECT_EQ(ok(lib.call("get_tags")), json::array());
  auto first = ok(lib.call("create_tag", {{"name", "PLA"}}));
  auto again = ok(lib.call("create_tag", {{"name", "PLA"}}));
  EXPECT_EQ(first, again);
  EXPECT_EQ(first["id"].get<std::string>().size(), 36u);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM tags"), 1);
  // Exact comparison: case and spaces make other tags; empty is a name too.
  for (const char* name : {"pla", " PLA", "PLA ", ""}) {
    auto t = ok(lib.call("create_tag", {{"name", name}}));
    EXPECT_EQ(t["name"], name);
    EXPECT_NE(t["id"], first["id"]) << "'" << name << "'";
  }
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM tags"), 5);
}

// Tags sort by raw byte value, neither ignoring case nor comparing numbers. Digits come first,
// then uppercase, then underscore, then lowercase, and 10 sorts before 9.
TEST(TagCommands, ListsSortByBytes) {
  Library lib;
  for (const char* name : {"apple", "Zinc", "zinc", "Apple", "_x", "10", "9"}) {
    ok(lib.call("create_tag", {{"name", name}}));
  }
  EXPECT_EQ(names(ok(lib.call("get_tags"))),
            (Names{"10", "9", "Apple", "Zinc", "_x", "apple", "zinc"}));
  auto tags = ok(lib.call("get_tags"));
  lib.add_model({.id = "m"});
  for (const auto& t : tags) {
    // The model gets every tag except 9, so its tag list must show the same byte order without
    // that one.
    if (t["name"] != "9") lib.tag("m", t["id"]);
  }
  EXPECT_EQ(names(ok(lib.call("get_model_tags", {{"modelId", "m"}}))),
            (Names{"10", "Apple", "Zinc", "_x", "apple", "zinc"}));
}

// Adding the same link twice keeps one row, and an unknown model or tag fails on the foreign keys.
// Removing can be repeated, even for ids that never existed, and never deletes the tag row.
TEST(TagCommands, LinksAreUniqueAndNeedBothRows) {
  Library lib;
  lib.add_model({.id = "m"});
  lib.add_tag("T", "tee");
  auto add = [&](const char* model, const char* tag) {
    return lib.call("add_tag_to_model", {{"modelId", model}, {"tagId", tag}});
  };
  EXPECT_EQ(ok(add("m", "T")), kNull);
  EXPECT_EQ(ok(add("m", "T")), kNull);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM model_tags"), 1);
  EXPECT_EQ(err(add("m", "nope")), "FOREIGN KEY constraint failed");
  EXPECT_EQ(err(add("nope", "T")), "FOREIGN KEY constraint failed");
  EXPECT_EQ(ids(ok(lib.call("get_model_tags", {{"modelId", "m"}}))), (Names{"T"}));

  auto remove = [&](const char* model, const char* tag) {
    return lib.call("remove_tag_from_model", {{"modelId", model}, {"tagId", tag}});
  };
  EXPECT_EQ(ok(remove("m", "T")), kNull);
  EXPECT_EQ(ok(remove("m", "T")), kNull);
  EXPECT_EQ(ok(remove("x", "y")), kNull);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM model_tags"), 0);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM tags"), 1);
}

// An unknown model answers an empty list, just like a model with no tags, rather than an error.
TEST(TagCommands, ModelTagsOfUnknownOrUntaggedModels) {
  Library lib;
  lib.add_model({.id = "m"});
  EXPECT_EQ(ok(lib.call("get_model_tags", {{"modelId", "m"}})), json::array());
  EXPECT_EQ(ok(lib.call("get_model_tags", {{"modelId", "nope"}})), json::array());
}

// set_model_tags replaces m's whole tag set with the given ids and drops duplicates. The cases run
// in order on the state the previous one left, so the failing case must keep the c link from "set
// again".
TEST(TagCommands, SetModelTagsReplacesTheLinks) {
  Library lib;
  lib.add_model({.id = "m"});
  lib.add_model({.id = "n"});
  lib.add_tag("a", "alpha");
  lib.add_tag("b", "beta");
  lib.add_tag("c", "gamma");
  lib.tag("n", "a");
  struct Case {
    const char* what;
    json tag_ids;
    std::string error;  // empty: succeeds
    // Tag ids are listed in the name order get_model_tags answers, so passing c then a yields a,
    // c, since alpha sorts before gamma.
    Names linked;       // m's tag ids afterwards, by name
  } cases[] = {
      {"two", {"c", "a"}, "", {"a", "c"}},
      {"replaces", {"b"}, "", {"b"}},
      {"same twice", {"a", "a"}, "", {"a"}},
      {"empty clears", json::array(), "", {}},
      {"set again", {"c"}, "", {"c"}},
      // All or nothing: the links stay as they were.
      {"missing in the middle", {"a", "x", "b"}, "FOREIGN KEY constraint failed", {"c"}},
  };
  for (const auto& c : cases) {
    auto answer = lib.call("set_model_tags", {{"modelId", "m"}, {"tagIds", c.tag_ids}});
    if (c.error.empty()) {
      EXPECT_EQ(ok(answer), kNull) << c.what;
    } else {
      EXPECT_EQ(err(answer), c.error) << c.what;
    }
    EXPECT_EQ(ids(ok(lib.call("get_model_tags", {{"modelId", "m"}}))), c.linked) << c.what;
  }
  // The other model's links are never touched.
  EXPECT_EQ(ids(ok(lib.call("get_model_tags", {{"modelId", "n"}}))), (Names{"a"}));
}

// For an unknown model, an empty list is accepted and does nothing. Any tag for it fails the
// foreign key check and adds no link.
TEST(TagCommands, SetModelTagsForAnUnknownModel) {
  Library lib;
  lib.add_tag("a", "alpha");
  EXPECT_EQ(ok(lib.call("set_model_tags", {{"modelId", "nope"}, {"tagIds", json::array()}})),
            kNull);
  EXPECT_EQ(err(lib.call("set_model_tags", {{"modelId", "nope"}, {"tagIds", {"a"}}})),
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM model_tags"), 0);
}

}  // namespace
}  // namespace kelvane::testing
