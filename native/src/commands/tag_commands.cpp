// Tags and their links to models. No command deletes or renames a tag.
#include "commands/tag_commands.h"

#include "commands/open_db.h"
#include "db/row_readers.h"
#include "db/transaction.h"
#include "platform/ids.h"

namespace kelvane {

namespace {

constexpr const char* kAllTags = "SELECT id, name FROM tags ORDER BY name ASC";
constexpr const char* kInsertTag = "INSERT OR IGNORE INTO tags (id, name) VALUES (?1, ?2)";
constexpr const char* kTagByName = "SELECT id, name FROM tags WHERE name = ?1";
// OR IGNORE turns any constraint conflict into a silent no-op, such as a repeated link if the
// table forbids one. add_tag_to_model and set_model_tags then succeed without a new row.
constexpr const char* kLinkTag =
    "INSERT OR IGNORE INTO model_tags (id, model_id, tag_id) VALUES (?1, ?2, ?3)";
constexpr const char* kUnlinkTag = "DELETE FROM model_tags WHERE model_id = ?1 AND tag_id = ?2";
// Only tags linked through model_tags come back, sorted by name. An unknown model gives an empty
// list, not an error.
constexpr const char* kModelTags =
    "SELECT t.id, t.name FROM tags t JOIN model_tags mt ON mt.tag_id = t.id "
    "WHERE mt.model_id = ?1 ORDER BY t.name ASC";
constexpr const char* kUnlinkAllTags = "DELETE FROM model_tags WHERE model_id = ?1";

}  // namespace

// The database is opened on each call, and an open failure becomes the command's error.
Result<std::vector<Tag>> get_tags(AppState& state) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  return db::query_list(*db, kAllTags, db::row_to_tag);
}

// Returns the tag stored under the name, whether it was inserted now or earlier. A fresh id is
// generated on every call but is kept only when the row is new.
Result<Tag> create_tag(AppState& state, std::string name) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  // A taken name makes the insert a no-op; the lookup then finds the old tag.
  if (auto r = db::execute(*db, kInsertTag, new_id(), name); !r) {
    return std::unexpected(r.error());
  }
  return db::query_one(*db, kTagByName, db::row_to_tag, name);
}

Result<void> add_tag_to_model(AppState& state, std::string model_id, std::string tag_id) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  // The link row gets its own fresh id. Neither id is checked here, so whatever the schema accepts
  // is stored.
  return db::execute(*db, kLinkTag, new_id(), model_id, tag_id);
}

Result<void> remove_tag_from_model(AppState& state, std::string model_id, std::string tag_id) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  // Removing a link that doesn't exist succeeds with nothing deleted.
  return db::execute(*db, kUnlinkTag, model_id, tag_id);
}

Result<std::vector<Tag>> get_model_tags(AppState& state, std::string model_id) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  return db::query_list(*db, kModelTags, db::row_to_tag, model_id);
}

// Replaces the model's whole set of tags: every old link is deleted, then each given id is linked.
// An empty list clears all of them.
Result<void> set_model_tags(AppState& state, std::string model_id,
                            std::vector<std::string> tag_ids) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  // All or nothing: a failing link (or a kill) leaves the links as they were.
  auto tx = db::Transaction::begin(*db);
  if (!tx) return std::unexpected(tx.error());
  if (auto r = db::execute(*db, kUnlinkAllTags, model_id); !r) return r;
  {
    // Braced so that the repeated statement is finished before commit runs.
    db::RepeatedWrite link(*db, kLinkTag);
    for (const auto& tag_id : tag_ids) {
      if (auto r = link.run(new_id(), model_id, tag_id); !r) return r;
    }
  }
  // A failed commit is returned as the command's error.
  return tx->commit();
}

}  // namespace kelvane
