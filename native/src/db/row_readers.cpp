/*
 * Turns result rows into Model, Project, Tag and ModelFiles records, stopping at the first column
 * that fails to convert and returning that column's error text. The model readers fill a record
 * the caller passes in, and the assign overloads copy each text view from the statement into the
 * record's own strings, so a record reused across rows keeps its buffers. row_to_model and
 * row_to_model_with_project wrap those readers around a fresh record. Project, tag and file
 * readers take owned strings from the statement instead.
 */
#include "db/row_readers.h"

namespace kelvane::db {

namespace {

// Reads one column into `field`, returning the conversion error on failure.
// A text read as a view is copied into the field's own storage, which a
// reused record keeps from row to row.
#define KELVANE_READ(field, expr)                        \
  do {                                                   \
    auto value_ = (expr);                                \
    if (!value_) return std::unexpected(value_.error()); \
    assign(field, std::move(*value_));                   \
  } while (0)

// Fallback for values that already have the field's type, such as owned strings or optional
// integers, which are moved in whole; text views take the overloads below.
template <typename Field, typename Value>
void assign(Field& field, Value&& value) {
  field = std::forward<Value>(value);
}
void assign(std::string& field, std::string_view text) { field.assign(text); }
// A NULL column clears the field; an engaged field reuses its existing string buffer instead of
// building a new one.
void assign(std::optional<std::string>& field, std::optional<std::string_view> text) {
  if (!text) {
    field.reset();
  } else if (field) {
    field->assign(*text);
  } else {
    field.emplace(*text);
  }
}

// An empty text counts as absent, matching the '' default the schema migrations give folder_path
// and notes.
std::optional<std::string> non_empty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

std::expected<void, std::string> read_model_into(const Statement& row, Model& m) {
  KELVANE_READ(m.id, row.text_view(0));
  KELVANE_READ(m.name, row.text_view(1));
  KELVANE_READ(m.description, row.optional_text_view(2));
  KELVANE_READ(m.category, row.text_view(3));
  KELVANE_READ(m.extension, row.text_view(4));
  KELVANE_READ(m.original_filename, row.text_view(5));
  KELVANE_READ(m.file_path, row.text_view(6));
  KELVANE_READ(m.thumbnail_path, row.optional_text_view(7));
  KELVANE_READ(m.metadata, row.optional_text_view(8));
  // A NULL maker category reads as kDefaultMakerCategory rather than failing; a non-text value
  // still fails like any other column.
  auto maker = row.optional_text_view(9);
  if (!maker) return std::unexpected(maker.error());
  m.maker_category.assign(maker->value_or(kDefaultMakerCategory));
  KELVANE_READ(m.created_at, row.text_view(10));
  KELVANE_READ(m.updated_at, row.text_view(11));
  return {};
}

std::expected<void, std::string> read_model_with_project_into(const Statement& row, Model& m) {
  if (auto r = read_model_into(row, m); !r) return r;
  // Column 12 follows the twelve model columns and holds the linked project's id, or NULL when the
  // model has no link.
  KELVANE_READ(m.project_id, row.optional_text_view(12));
  return {};
}

std::expected<Model, std::string> row_to_model(const Statement& row) {
  Model m;
  if (auto r = read_model_into(row, m); !r) return std::unexpected(r.error());
  return m;
}

std::expected<Model, std::string> row_to_model_with_project(const Statement& row) {
  Model m;
  if (auto r = read_model_with_project_into(row, m); !r) return std::unexpected(r.error());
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
  // Stored empty strings become absent values, so a project without a folder or notes reads the
  // same whether its column holds '' or NULL.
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
