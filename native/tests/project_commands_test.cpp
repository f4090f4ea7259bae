// The project commands through the driver: rows and folders, links, notes,
// and what deleting a project does to its models and their files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "library_commands_test.h"

namespace kelvane::testing {
namespace {

using nlohmann::json;
using Ids = std::vector<std::string>;

// Commands that produce no result answer a JSON null, and the tests compare against this value.
const json kNull = nullptr;

// create_project answers the same project shape that get_project returns. It also lays out the
// files, images and documentation folders under vault/projects/<id>.
TEST(ProjectCommands, CreateProjectMakesTheRowAndItsFolder) {
  Library lib;
  auto p = ok(lib.call("create_project", {{"name", "Desk Organiser"}}));
  std::string id = p["id"];
  // The id must be a lowercase version-4 UUID: the third group starts with 4 and the fourth group
  // with one of 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(
      id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  std::string folder = lib.vault() + "/projects/" + id;
  EXPECT_EQ(p["name"], "Desk Organiser");
  EXPECT_EQ(p["model_count"], 0);
  EXPECT_EQ(p["folder_path"], folder);
  EXPECT_EQ(p["notes"], kNull);
  for (const char* sub : {"files", "images", "documentation"}) {
    EXPECT_TRUE(is_dir(folder + "/" + sub)) << sub;
  }
  // Read back the same, the stored empty notes as null.
  EXPECT_EQ(ok(lib.call("get_project", {{"id", id}})), p);
  EXPECT_EQ(lib.text("SELECT notes FROM projects WHERE id = ?1", {id}), "");
}

// An empty name is accepted and surrounding spaces are kept. A repeated name still gets its own id
// and folder, so get_projects lists all three projects.
TEST(ProjectCommands, NamesAreNeitherUniqueNorTrimmed) {
  Library lib;
  auto a = ok(lib.call("create_project", {{"name", ""}}));
  auto b = ok(lib.call("create_project", {{"name", " Same "}}));
  auto c = ok(lib.call("create_project", {{"name", " Same "}}));
  EXPECT_EQ(a["name"], "");
  EXPECT_EQ(b["name"], " Same ");
  EXPECT_NE(b["id"], c["id"]);
  EXPECT_NE(b["folder_path"], c["folder_path"]);
  EXPECT_EQ(ok(lib.call("get_projects")).size(), 3u);
}

TEST(ProjectCommands, NoRowWhenTheFolderCannotBeMade) {
  Library lib;
  // A plain file where the projects folder should be.
  std::filesystem::remove_all(lib.vault() + "/projects");
  write_file(lib.vault() + "/projects", "not a folder");
  // The driver answers with the OS error text from making the folder, and no projects row is left
  // behind.
  auto text = err(lib.call("create_project", {{"name", "P"}}));
  EXPECT_EQ(text, "Not a directory (os error 20)");
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM projects"), 0);
}

// get_projects lists the newest created_at first, and model_count counts each project's
// project_models links.
TEST(ProjectCommands, ListNewestFirstWithLinkCounts) {
  Library lib;
  EXPECT_EQ(ok(lib.call("get_projects")), json::array());
  lib.add_project("old", "Old", "2024-01-01T00:00:00+00:00", "/some/folder");
  lib.add_project("new", "New", "2024-02-01T00:00:00+00:00");
  // Setting folder_path and notes to SQL NULL checks that both come out as JSON null, not dropped
  // and not turned into empty strings.
  lib.sql("UPDATE projects SET folder_path = NULL, notes = NULL WHERE id = 'new'");
  lib.add_model({.id = "a"});
  lib.add_model({.id = "b"});
  lib.link("old", "a");
  lib.link("old", "b");
  lib.link("new", "b");
  auto list = ok(lib.call("get_projects"));
  ASSERT_EQ(ids(list), (Ids{"new", "old"}));
  // Comparing the raw answer text pins the key order and the {"ok": ...} wrapper exactly as a
  // caller receives them.
  EXPECT_EQ(lib.raw("get_project", {{"id", "new"}}),
            R"({"ok":{"id":"new","name":"New","created_at":"2024-02-01T00:00:00+00:00",)"
            R"("model_count":1,"folder_path":null,"notes":null}})");
  // A list entry must match the single read exactly, model_count included.
  EXPECT_EQ(list[0], ok(lib.call("get_project", {{"id", "new"}})));
  // Model b is linked to both projects and is counted once in each, so old has 2 links (a and b)
  // and new has 1 (b).
  EXPECT_EQ(list[1]["model_count"], 2);
  EXPECT_EQ(list[1]["folder_path"], "/some/folder");
  EXPECT_EQ(ok(lib.call("get_project", {{"id", "old"}})), list[1]);
}

// Ids are matched exactly, so lowercase p does not find project P. Reading or renaming an unknown
// id fails with the no-rows message, while setting notes, unlinking and deleting answer null and
// change nothing.
TEST(ProjectCommands, UnknownIds) {
  Library lib;
  lib.add_project("P", "Name");
  EXPECT_EQ(err(lib.call("get_project", {{"id", "p"}})), "Query returned no rows");
  EXPECT_EQ(err(lib.call("update_project", {{"id", "p"}, {"name", "New"}})),
            "Query returned no rows");
  // The failed rename leaves P's stored name untouched.
  EXPECT_EQ(lib.text("SELECT name FROM projects WHERE id = 'P'"), "Name");
  EXPECT_EQ(err(lib.call("get_project_notes", {{"projectId", "p"}})), "Query returned no rows");
  EXPECT_EQ(ok(lib.call("set_project_notes", {{"projectId", "p"}, {"notes", "x"}})), kNull);
  EXPECT_EQ(ok(lib.call("remove_model_from_project", {{"projectId", "p"}, {"modelId", "m"}})),
            kNull);
  EXPECT_EQ(ok(lib.call("delete_project", {{"id", "p"}})), kNull);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM projects"), 1);
}

// update_project answers the refreshed project with its link count, not just the new name, and it
// accepts an empty name.
TEST(ProjectCommands, UpdateProjectRenamesAndReadsBack) {
  Library lib;
  lib.add_project("P", "Name");
  lib.add_model({.id = "a"});
  lib.link("P", "a");
  auto p = ok(lib.call("update_project", {{"id", "P"}, {"name", ""}}));
  EXPECT_EQ(p["name"], "");
  EXPECT_EQ(p["model_count"], 1);
  EXPECT_EQ(ok(lib.call("get_project", {{"id", "P"}})), p);
}

// Linking the same pair twice succeeds but adds no second row. Linking to a missing project or
// model fails on the foreign keys instead of being dropped silently.
TEST(ProjectCommands, LinksAreUniqueAndNeedBothRows) {
  Library lib;
  lib.add_project("P");
  lib.add_model({.id = "m"});
  auto link = [&](const char* project, const char* model) {
    return lib.call("add_model_to_project", {{"projectId", project}, {"modelId", model}});
  };
  EXPECT_EQ(ok(link("P", "m")), kNull);
  EXPECT_EQ(ok(link("P", "m")), kNull);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM project_models"), 1);
  EXPECT_EQ(err(link("P", "nope")), "FOREIGN KEY constraint failed");
  EXPECT_EQ(err(link("nope", "m")), "FOREIGN KEY constraint failed");
  // The failed link attempts add nothing, so the project still counts one model.
  EXPECT_EQ(ok(lib.call("get_project", {{"id", "P"}}))["model_count"], 1);

  // Unlinking can be repeated without error and removes only the link row, never the model itself.
  EXPECT_EQ(ok(lib.call("remove_model_from_project", {{"projectId", "P"}, {"modelId", "m"}})),
            kNull);
  EXPECT_EQ(ok(lib.call("remove_model_from_project", {{"projectId", "P"}, {"modelId", "m"}})),
            kNull);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM project_models"), 0);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM models"), 1);
}

// get_project_notes always answers a string, while get_project shows empty or NULL notes as null.
// set_project_notes stores the text verbatim, spaces and newlines included.
TEST(ProjectCommands, NotesEmptyAndNull) {
  Library lib;
  lib.add_project("P");
  auto notes = [&] { return ok(lib.call("get_project_notes", {{"projectId", "P"}})); };
  auto project_notes = [&] { return ok(lib.call("get_project", {{"id", "P"}}))["notes"]; };
  EXPECT_EQ(notes(), "");
  EXPECT_EQ(ok(lib.call("set_project_notes", {{"projectId", "P"}, {"notes", " line 1\nline 2 "}})),
            kNull);
  EXPECT_EQ(notes(), " line 1\nline 2 ");
  EXPECT_EQ(project_notes(), " line 1\nline 2 ");
  // Empty notes are stored as an empty string, not NULL, as the query below checks. Both forms
  // still read as "" from get_project_notes and as null from get_project.
  EXPECT_EQ(ok(lib.call("set_project_notes", {{"projectId", "P"}, {"notes", ""}})), kNull);
  EXPECT_EQ(notes(), "");
  EXPECT_EQ(project_notes(), kNull);
  EXPECT_EQ(lib.text("SELECT notes FROM projects WHERE id = 'P'"), "");
  lib.sql("UPDATE projects SET notes = NULL WHERE id = 'P'");
  EXPECT_EQ(notes(), "");
  EXPECT_EQ(project_notes(), kNull);
}

// A project P made through the driver, with models whose files lie in its
// folder:
//   only   linked to P alone                    -> deleted with its files
//   both   linked to P and to Q                 -> stays, files moved out
//   loose  once in P, unlinked since            -> stays, files moved out
//   outside  linked to P alone, files elsewhere -> deleted with its files
//   other  linked to Q alone, files elsewhere   -> untouched
class DeleteProject : public ::testing::Test {
 protected:
  // P is made through the driver, so its folder exists and folder_path is real. The models only,
  // both and loose each get an .stl and a .png inside that folder.
  void SetUp() override {
    auto p = ok(lib.call("create_project", {{"name", "P"}}));
    id = p["id"];
    folder = p["folder_path"];
    lib.add_project("Q");
    for (const char* m : {"only", "both", "loose"}) {
      std::string name = m;
      write_file(folder + "/files/" + name + ".stl", "solid " + name);
      write_file(folder + "/images/" + name + ".png", "png " + name);
      lib.add_model({.id = name,
                     .file_path = folder + "/files/" + name + ".stl",
                     .thumbnail_path = folder + "/images/" + name + ".png"});
    }
    // The file for outside lies under vault/models, not under P's folder. The test still expects
    // it deleted with its file, because P is its only project.
    write_file(lib.vault() + "/models/outside/files/outside.stl", "solid outside");
    lib.add_model(
        {.id = "outside", .file_path = lib.vault() + "/models/outside/files/outside.stl"});
    write_file(lib.vault() + "/elsewhere/other.stl", "solid other");
    lib.add_model({.id = "other", .file_path = lib.vault() + "/elsewhere/other.stl"});
    // loose gets no link at all; only the location of its files ties it to P.
    lib.link(id, "only");
    lib.link(id, "both");
    lib.link("Q", "both");
    lib.link(id, "outside");
    lib.link("Q", "other");
    // The tag link on only lets the test check that link rows disappear along with a deleted
    // model.
    lib.add_tag("T", "tee");
    lib.tag("only", "T");
  }

  // Reads one column of a model row as text. The column name is pasted into the SQL, so callers
  // pass only literal column names.
  std::string path_of(const std::string& model, const char* column) {
    return lib.text(std::string("SELECT ") + column + " FROM models WHERE id = ?1", {model});
  }

  Library lib;
  std::string id;
  std::string folder;
};

// Deleting P removes its folder, its row, its links and the models linked to it alone, together
// with their files. Models that stay are rebuilt under vault/models/<id>.
TEST_F(DeleteProject, DeletesItsOwnModelsAndMovesOutTheFilesOfTheRest) {
  EXPECT_EQ(ok(lib.call("delete_project", {{"id", id}})), kNull);

  EXPECT_FALSE(exists(folder));
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM projects"), 1);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM project_models WHERE project_id = ?1", {id}), 0);
  // The only tag link belonged to only, which is deleted, so no model_tags rows remain.
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM model_tags"), 0);
  auto left = ids(ok(lib.call("get_models")));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (Ids{"both", "loose", "other"}));
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM models WHERE id IN ('only', 'outside')"), 0);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM models WHERE id IN ('both', 'loose', 'other')"), 3);
  EXPECT_FALSE(exists(lib.vault() + "/models/outside/files/outside.stl"));

  // Each staying model keeps its file names but gets vault/models/<id>/files and /images paths,
  // unchanged contents and a new documentation folder.
  for (std::string m : {"both", "loose"}) {
    std::string dir = lib.vault() + "/models/" + m;
    EXPECT_EQ(path_of(m, "file_path"), dir + "/files/" + m + ".stl");
    EXPECT_EQ(path_of(m, "thumbnail_path"), dir + "/images/" + m + ".png");
    EXPECT_EQ(read_file(dir + "/files/" + m + ".stl"), "solid " + m);
    EXPECT_EQ(read_file(dir + "/images/" + m + ".png"), "png " + m);
    EXPECT_TRUE(is_dir(dir + "/documentation"));
  }
  // other never lived in P's folder and is left exactly where it was.
  EXPECT_EQ(path_of("other", "file_path"), lib.vault() + "/elsewhere/other.stl");
  EXPECT_EQ(read_file(lib.vault() + "/elsewhere/other.stl"), "solid other");
  // Q still holds both and other, since its links are untouched.
  EXPECT_EQ(ids(ok(lib.call("get_project_models", {{"projectId", "Q"}}))).size(), 2u);
}

TEST_F(DeleteProject, AFileSharedWithAStayingModelIsKept) {
  // An archive imported twice: "twin" names the same stored file as "both".
  lib.add_model({.id = "twin", .file_path = folder + "/files/both.stl"});
  lib.link(id, "twin");
  EXPECT_EQ(ok(lib.call("delete_project", {{"id", id}})), kNull);
  // twin is linked to P alone, so it is deleted. The file it named survives because both, which
  // stays, still uses it and has moved it out.
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM models WHERE id = 'twin'"), 0);
  EXPECT_EQ(read_file(path_of("both", "file_path")), "solid both");
}

// When two staying models name one file, each gets its own copy under its own models folder
// instead of sharing one path.
TEST_F(DeleteProject, TwoStayingModelsSharingAFileEachGetACopy) {
  lib.add_model({.id = "twin", .file_path = folder + "/files/both.stl"});
  lib.link(id, "twin");
  lib.link("Q", "twin");
  EXPECT_EQ(ok(lib.call("delete_project", {{"id", id}})), kNull);
  EXPECT_EQ(path_of("twin", "file_path"), lib.vault() + "/models/twin/files/both.stl");
  EXPECT_EQ(read_file(path_of("twin", "file_path")), "solid both");
  EXPECT_EQ(read_file(path_of("both", "file_path")), "solid both");
  // twin was added without a thumbnail, so the text helper answers "<null>" for its
  // thumbnail_path.
  EXPECT_EQ(path_of("twin", "thumbnail_path"), "<null>");
}

// A thumbnail that is already missing is skipped without failing. The .stl still moves, but
// thumbnail_path keeps pointing into the deleted project folder.
TEST_F(DeleteProject, FilesAlreadyGoneAreLeftAsTheyAre) {
  std::filesystem::remove(folder + "/images/both.png");
  EXPECT_EQ(ok(lib.call("delete_project", {{"id", id}})), kNull);
  EXPECT_EQ(path_of("both", "file_path"), lib.vault() + "/models/both/files/both.stl");
  EXPECT_EQ(path_of("both", "thumbnail_path"), folder + "/images/both.png");
}

TEST_F(DeleteProject, ThatCannotMoveAFileKeepsTheProjectAndItsFolder) {
  // A plain file where the staying model's folder would go.
  write_file(lib.vault() + "/models/both", "in the way");
  // The failed move stops the whole delete with the OS error text. The file, its recorded path and
  // the project row all stay as they were.
  auto text = err(lib.call("delete_project", {{"id", id}}));
  EXPECT_NE(text.find("(os error"), std::string::npos) << text;
  EXPECT_EQ(read_file(folder + "/files/both.stl"), "solid both");
  EXPECT_EQ(path_of("both", "file_path"), folder + "/files/both.stl");
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM projects WHERE id = ?1", {id}), 1);
  // Once the way is clear the delete goes through.
  std::filesystem::remove(lib.vault() + "/models/both");
  EXPECT_EQ(ok(lib.call("delete_project", {{"id", id}})), kNull);
  EXPECT_EQ(read_file(lib.vault() + "/models/both/files/both.stl"), "solid both");
  EXPECT_FALSE(exists(folder));
}

// A folder_path that is empty, NULL or names a missing folder does not block the delete. m is
// linked only to empty, so it is deleted even though its file lies elsewhere.
TEST(ProjectCommands, DeleteProjectWithoutAFolder) {
  Library lib;
  lib.add_project("empty", "E", "2024-01-01T00:00:00+00:00", "");
  lib.add_project("null", "N");
  lib.sql("UPDATE projects SET folder_path = NULL WHERE id = 'null'");
  lib.add_project("gone", "G", "2024-01-01T00:00:00+00:00", lib.vault() + "/projects/gone");
  lib.add_model({.id = "m", .file_path = lib.vault() + "/x.stl"});
  lib.link("empty", "m");
  for (const char* p : {"empty", "null", "gone"}) {
    EXPECT_EQ(ok(lib.call("delete_project", {{"id", p}})), kNull) << p;
  }
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM projects"), 0);
  EXPECT_EQ(lib.count("SELECT COUNT(*) FROM models"), 0);
  // Deleting gone, whose folder path lay under vault/projects but did not exist, leaves the
  // projects folder itself in place.
  EXPECT_TRUE(is_dir(lib.vault() + "/projects"));
}

}  // namespace
}  // namespace kelvane::testing
