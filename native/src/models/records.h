// The library's records as the native side builds and answers them.
// Plain values: made for one command call, written to JSON, then dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelvane {

struct Tag {
  std::string id;
  std::string name;
};

struct Model {
  std::string id;
  std::string name;
  std::optional<std::string> description;
  std::string category;
  std::string extension;
  std::string original_filename;
  std::string file_path;
  std::optional<std::string> thumbnail_path;
  // The text of a compact JSON object; written as a JSON string, never nested.
  std::optional<std::string> metadata;
  std::string maker_category;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> project_id;
};

struct Project {
  std::string id;
  std::string name;
  std::string created_at;
  std::optional<int64_t> model_count;
  std::optional<std::string> folder_path;
  std::optional<std::string> notes;
};

struct VaultStats {
  int64_t total_models = 0;
  int64_t total_projects = 0;
  int64_t three_d_count = 0;
  int64_t laser_vector_count = 0;
  int64_t laser_raster_count = 0;
  int64_t other_count = 0;
};

// The maker category written when a model is stored without one.
inline constexpr const char* kDefaultMakerCategory = "other";

}  // namespace kelvane
