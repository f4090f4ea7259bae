// A vault made through the driver and seeded directly in its database, for
// the tests of the model, project and tag commands.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "driver_harness.h"

namespace kelvane::testing {

// One model row; every field has a plain default.
struct ModelSeed {
  std::string id;
  std::string name = "Part";
  std::optional<std::string> description = std::nullopt;
  std::string category = "THREE_D";
  std::string extension = "stl";
  std::string original_filename = "part.stl";
  std::string file_path = "/nowhere/part.stl";
  std::optional<std::string> thumbnail_path = std::nullopt;
  std::string maker_category = "other";
  std::string created_at = "2024-01-01T00:00:00+00:00";
};

class Library {
 public:
  // Start-up through the driver makes the vault and its database.
  Library() { ok(invoke(home_.path(), "get_tags")); }

  const std::string& home() const { return home_.path(); }
  std::string vault() const { return home_.vault(); }
  std::string db_path() const { return vault() + "/db/vault.db"; }

  nlohmann::json call(const std::string& cmd,
                      const nlohmann::json& args = nlohmann::json::object()) const {
    return invoke(home_.path(), cmd, args);
  }

  // The driver's answer line exactly as written, keys in their order.
  std::string raw(const std::string& cmd,
                  const nlohmann::json& args = nlohmann::json::object()) const {
    auto out = run_driver(home_.path(), {nlohmann::json{{"cmd", cmd}, {"args", args}}.dump()});
    return out.size() == 1 ? out[0] : std::string();
  }

  // Runs one statement with text parameters on a connection of the test's
  // own, foreign keys on as the commands have them.
  void sql(const std::string& statement, const std::vector<std::string>& params = {}) const {
    Connection c(db_path());
    sqlite3_stmt* stmt = c.prepare(statement, params);
    ASSERT_NE(stmt, nullptr) << sqlite3_errmsg(c.db) << " in " << statement;
    int rc = sqlite3_step(stmt);
    EXPECT_TRUE(rc == SQLITE_DONE || rc == SQLITE_ROW)
        << sqlite3_errmsg(c.db) << " in " << statement;
    sqlite3_finalize(stmt);
  }

  // The integer in the first column of the first row, or -1 when there is none.
  int64_t count(const std::string& query, const std::vector<std::string>& params = {}) const {
    Connection c(db_path());
    sqlite3_stmt* stmt = c.prepare(query, params);
    if (!stmt) return -1;
    int64_t n = -1;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER) {
      n = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return n;
  }

  // The text in the first column of the first row; "<null>" for NULL or none.
  std::string text(const std::string& query, const std::vector<std::string>& params = {}) const {
    Connection c(db_path());
    sqlite3_stmt* stmt = c.prepare(query, params);
    if (!stmt) return "<error>";
    std::string out = "<null>";
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_TEXT) {
      out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return out;
  }

  void add_model(const ModelSeed& m) const {
    sql("INSERT INTO models (id, name, description, category, extension, original_filename, "
        "file_path, thumbnail_path, metadata, maker_category, created_at, updated_at) VALUES "
        "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, '{\"file_size\":1}', ?9, ?10, ?10)",
        {m.id, m.name, m.description.value_or("\x01"), m.category, m.extension, m.original_filename,
         m.file_path, m.thumbnail_path.value_or("\x01"), m.maker_category, m.created_at});
    if (!m.description) sql("UPDATE models SET description = NULL WHERE id = ?1", {m.id});
    if (!m.thumbnail_path) sql("UPDATE models SET thumbnail_path = NULL WHERE id = ?1", {m.id});
  }

  void add_project(const std::string& id, const std::string& name = "Project",
                   const std::string& created_at = "2024-01-01T00:00:00+00:00",
                   const std::string& folder_path = "") const {
    sql("INSERT INTO projects (id, name, created_at, folder_path, notes) "
        "VALUES (?1, ?2, ?3, ?4, '')",
        {id, name, created_at, folder_path});
  }

  void link(const std::string& project_id, const std::string& model_id) const {
    sql("INSERT INTO project_models (id, project_id, model_id) VALUES (?1, ?2, ?3)",
        {"l-" + project_id + "-" + model_id, project_id, model_id});
  }

  void add_tag(const std::string& id, const std::string& name) const {
    sql("INSERT INTO tags (id, name) VALUES (?1, ?2)", {id, name});
  }

  void tag(const std::string& model_id, const std::string& tag_id) const {
    sql("INSERT INTO model_tags (id, model_id, tag_id) VALUES (?1, ?2, ?3)",
        {"t-" + model_id + "-" + tag_id, model_id, tag_id});
  }

 private:
  struct Connection {
    explicit Connection(const std::string& path) {
      sqlite3_open(path.c_str(), &db);
      sqlite3_busy_timeout(db, 5000);
      sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    }
    ~Connection() { sqlite3_close(db); }
    sqlite3_stmt* prepare(const std::string& sql, const std::vector<std::string>& params) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return nullptr;
      for (size_t i = 0; i < params.size(); ++i) {
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
      }
      return stmt;
    }
    sqlite3* db = nullptr;
  };

  TempHome home_;
};

// The ids of a list answer, in order.
inline std::vector<std::string> ids(const nlohmann::json& list) {
  std::vector<std::string> out;
  for (const auto& item : list) out.push_back(item.value("id", std::string()));
  return out;
}

}  // namespace kelvane::testing
