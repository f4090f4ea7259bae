#include "db/row_readers.h"

namespace kelvane::db {

namespace {

// Reads one column into `field`, returning the conversion error on failure.
#define KELVANE_READ(field, expr)                       \
  do {                                                  \
    auto value_ = (expr);                               \
    if (!value_) return std::unexpected(value_.error()); \
    field = std::move(*value_);                         \
  } while (0)

std::optional<std::string> non_empty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

std::expected<Model, std::string> row_to_model(const Statement& row) {
  Model m;
  KELVANE_READ(m.id, row.text(0));
  KELVANE_READ(m.name, row.text(1));
  KELVANE_READ(m.description, row.optional_text(2));
  KELVANE_READ(m.category, row.text(3));
  KELVANE_READ(m.extension, row.text(4));
  KELVANE_READ(m.original_filename, row.text(5));
  KELVANE_READ(m.file_path, row.text(6));
  KELVANE_READ(m.thumbnail_path, row.optional_text(7));
  KELVANE_READ(m.metadata, row.optional_text(8));
  std::optional<std::string> maker;
  KELVANE_READ(maker, row.optional_text(9));
  m.maker_category = maker ? std::move(*maker) : std::string(kDefaultMakerCategory);
  KELVANE_READ(m.created_at, row.text(10));
  KELVANE_READ(m.updated_at, row.text(11));
  return m;
}

std::expected<Model, std::string> row_to_model_with_project(const Statement& row) {
  auto m = row_to_model(row);
  if (!m) return m;
  KELVANE_READ(m->project_id, row.optional_text(12));
  return m;
}

std::expected<Project, std::string> row_to_project(const Statement& row) {
  Project p;
  KELVANE_READ(p.id, row.text(0));
  KELVANE_READ(p.name, row.text(1));
  KELVANE_READ(p.created_at, row.text(2));
  KELVANE_READ(p.model_count, row.optional_integer(3));
  KELVANE_READ(p.folder_path, row.optional_text(4));
  KELVANE_READ(p.notes, row.optional_text(5));
  p.folder_path = non_empty(std::move(p.folder_path));
  p.notes = non_empty(std::move(p.notes));
  return p;
}

std::expected<Tag, std::string> row_to_tag(const Statement& row) {
  Tag t;
  KELVANE_READ(t.id, row.text(0));
  KELVANE_READ(t.name, row.text(1));
  return t;
}

std::expected<ModelFiles, std::string> row_to_model_files(const Statement& row) {
  ModelFiles f;
  KELVANE_READ(f.id, row.text(0));
  KELVANE_READ(f.file_path, row.text(1));
  KELVANE_READ(f.thumbnail_path, row.optional_text(2));
  return f;
}

#undef KELVANE_READ

}  // namespace kelvane::db
