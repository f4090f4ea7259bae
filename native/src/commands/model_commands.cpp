// Listing, reading, editing, deleting and counting models.
#include "commands/model_commands.h"

#include <array>
#include <utility>

#include "commands/open_db.h"
#include "commands/stored_files.h"
#include "db/model_sql.h"
#include "db/row_readers.h"
#include "models/category.h"
#include "platform/clock.h"

namespace kelvane {

namespace {

// The list query's head. Each listed model carries one of its project links.
// No DISTINCT: every join below is filtered to one project or one tag, and
// the UNIQUE pairs of the link tables allow at most one such row per model,
// so no model can come twice.
constexpr std::string_view kListHead =
    "SELECT " KELVANE_MODEL_COLUMNS("m.") ", "
    "(SELECT pm2.project_id FROM project_models pm2 WHERE pm2.model_id = m.id LIMIT 1) "
    "as project_id FROM models m";

// Reads one model by id; an unknown id fails inside query_one.
constexpr const char* kSelectModel =
    "SELECT " KELVANE_MODEL_COLUMNS("") " FROM models WHERE id = ?1";
// Parameters go by number: ?5 is the id, so callers pass the four new values first. Category,
// extension and the file paths keep what the import wrote.
constexpr const char* kUpdateModel =
    "UPDATE models SET name = ?1, description = ?2, maker_category = ?3, updated_at = ?4 "
    "WHERE id = ?5";
// Only the two stored paths. They are read before the row is deleted so that the files can be
// removed after it.
constexpr const char* kSelectModelFiles =
    "SELECT file_path, thumbnail_path FROM models WHERE id = ?1";
// Newest first; ?1 caps the number of rows.
constexpr const char* kRecentModels =
    "SELECT " KELVANE_MODEL_COLUMNS("") " FROM models "
    "ORDER BY created_at DESC LIMIT ?1";
// Unlike kListHead, this carries no project_id column, so it is read with read_model_into.
constexpr const char* kProjectModels =
    "SELECT " KELVANE_MODEL_COLUMNS("m.") " "
    "FROM models m JOIN project_models pm ON pm.model_id = m.id WHERE pm.project_id = ?1 "
    "ORDER BY m.created_at DESC";

constexpr const char* kCountModels = "SELECT COUNT(*) FROM models";
constexpr const char* kCountProjects = "SELECT COUNT(*) FROM projects";
// Runs once for each entry of kCountedCategories. A model whose category is none of them counts
// only in the total.
constexpr const char* kCountCategory = "SELECT COUNT(*) FROM models WHERE category = ?1";
// The categories the stats count, in the order VaultStats lists them.
constexpr std::array<std::string_view, 4> kCountedCategories = {kThreeD, kLaserVector, kLaserRaster,
                                                                kOther};

// One list filter: its join, its condition with "{}" for the parameter
// number, and its parameter.
struct Filter {
  // A reference into get_models' own arguments, so a Filter must not outlive the call that builds
  // it.
  const OptText& value;
  std::string_view join;
  std::string_view condition;
  // Set only for search: its value is bound as %text%, so LIKE matches the text anywhere in the
  // name.
  bool wrap_in_percent;
};

std::string fill_number(std::string_view condition, size_t n) {
  std::string out;
  std::string number = std::to_string(n);
  for (size_t i = 0; i < condition.size(); ++i) {
    if (condition.compare(i, 2, "{}") == 0) {
      out += number;
      // Skips the "}" of the pair just matched.
      ++i;
    } else {
      out += condition[i];
    }
  }
  return out;
}

}  // namespace

Result<ModelListJson> get_models(AppState& state, OptText category, OptText extension,
                                 OptText project_id, OptText tag_id, OptText search,
                                 OptText maker_category) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());

  // Filters in this order fix the parameter numbers, whatever order the
  // request named them in. An empty text filters like any other.
  const Filter filters[] = {
      {project_id, " JOIN project_models pm ON pm.model_id = m.id", "pm.project_id = ?{}", false},
      {tag_id, " JOIN model_tags mt ON mt.model_id = m.id", "mt.tag_id = ?{}", false},
      {category, "", "m.category = ?{}", false},
      {extension, "", "m.extension = ?{}", false},
      {maker_category, "", "m.maker_category = ?{}", false},
      {search, "", "(m.name LIKE ?{} OR m.original_filename LIKE ?{})", true},
  };
  std::string joins;
  std::vector<std::string> conditions;
  std::vector<std::string> params;
  // Absent filters are skipped and take no number, so the numbers stay dense. With only category
  // and search given, category binds ?1 and search binds ?2.
  for (const auto& f : filters) {
    if (!f.value) continue;
    joins += f.join;
    // params.size() + 1 is the number that the value pushed on the next line will bind to.
    conditions.push_back(fill_number(f.condition, params.size() + 1));
    params.push_back(f.wrap_in_percent ? "%" + *f.value + "%" : *f.value);
  }

  // Joins go before WHERE. With project_id and search given, this builds the head, then " JOIN
  // project_models pm ...", then " WHERE pm.project_id = ?1 AND (m.name LIKE ?2 OR
  // m.original_filename LIKE ?2)", then the ordering.
  std::string sql(kListHead);
  sql += joins;
  for (size_t i = 0; i < conditions.size(); ++i) {
    sql += i == 0 ? " WHERE " : " AND ";
    sql += conditions[i];
  }
  sql += " ORDER BY m.created_at DESC";

  // The SQL text holds only the fixed fragments above; every request value reaches the query
  // through bind_list.
  auto stmt = db->prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto b = stmt->bind_list(params); !b) return std::unexpected(b.error());
  // This reader also takes the project_id column that kListHead adds.
  return db::read_list_json(*stmt, db::read_model_with_project_into);
}

Result<Model> get_model(AppState& state, std::string id) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  return db::query_one(*db, kSelectModel, db::row_to_model, id);
}

// `name` is always written. An absent maker_category writes kDefaultMakerCategory instead of
// keeping the stored one.
Result<Model> update_model(AppState& state, std::string id, std::string name, OptText description,
                           OptText maker_category) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  std::string updated_at = now_rfc3339();
  std::string maker = maker_category ? std::move(*maker_category) : kDefaultMakerCategory;
  if (auto r = db::execute(*db, kUpdateModel, name, description, maker, updated_at, id); !r) {
    return std::unexpected(r.error());
  }
  // Answered as get_model reads it, on a connection of its own.
  return get_model(state, std::move(id));
}

// Each call opens its own connection through open_db.
Result<void> delete_model(AppState& state, std::string id) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  auto files = db::query_one(
      *db, kSelectModelFiles,
      [](const db::Statement& row) -> std::expected<db::ModelFiles, std::string> {
        auto file_path = row.text(0);
        if (!file_path) return std::unexpected(file_path.error());
        auto thumbnail_path = row.optional_text(1);
        if (!thumbnail_path) return std::unexpected(thumbnail_path.error());
        return db::ModelFiles{{}, std::move(*file_path), std::move(*thumbnail_path)};
      },
      id);
  // An unknown id stops here, before anything is deleted, with query_one's error.
  if (!files) return std::unexpected(files.error());
  // Link rows go with the model through the cascades.
  if (auto r = db::execute(*db, db::kDeleteModel, id); !r) return r;
  // Runs only after the row is gone. Its outcome is not inspected, so the command succeeds even if
  // a file stays.
  remove_stored_files(*db, files->file_path, files->thumbnail_path);
  return {};
}

// `limit` goes to the query's LIMIT ?1 unchanged.
Result<ModelListJson> get_recent_models(AppState& state, int64_t limit) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  return db::query_list_json(*db, kRecentModels, db::read_model_into, limit);
}

Result<ModelListJson> get_project_models(AppState& state, std::string project_id) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  return db::query_list_json(*db, kProjectModels, db::read_model_into, project_id);
}

// Six separate queries on one connection, outside any transaction, so the figures are not one
// snapshot. A write in between can make the parts disagree with the total.
Result<VaultStats> get_stats(AppState& state) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  // A failing count reads 0.
  auto count = [&](const char* sql, const auto&... values) -> int64_t {
    auto n = db::query_one(
        *db, sql, [](const db::Statement& row) { return row.integer(0); }, values...);
    // Any failing count shows as 0 instead of failing the command, so get_stats fails only when
    // the database can't be opened.
    return n ? *n : 0;
  };
  const int64_t total_models = count(kCountModels);
  const int64_t total_projects = count(kCountProjects);
  // Zero-initialised. Index i matches kCountedCategories[i], which the designated fields below
  // rely on.
  std::array<int64_t, kCountedCategories.size()> by_category{};
  for (size_t i = 0; i < kCountedCategories.size(); ++i) {
    by_category[i] = count(kCountCategory, kCountedCategories[i]);
  }
  return VaultStats{.total_models = total_models,
                    .total_projects = total_projects,
                    .three_d_count = by_category[0],
                    .laser_vector_count = by_category[1],
                    .laser_raster_count = by_category[2],
                    .other_count = by_category[3]};
}

}  // namespace kelvane
