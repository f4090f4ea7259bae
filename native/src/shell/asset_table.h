// The table of embedded front-end files: each file of the UI build stored
// Brotli-compressed in the executable, sorted by path for lookup. The table is
// generated at build time; nothing here touches the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kelvane::shell {

struct AssetEntry {
  std::string_view path;                // begins with "/", e.g. "/index.html"
  std::span<const std::uint8_t> bytes;  // Brotli-compressed content
};

// A read-only view of the generated table. Entries are sorted by path
// (byte order) with no duplicates.
class AssetTable {
 public:
  AssetTable() = default;
  explicit AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}

  // The entry stored under exactly `path`, or nothing. O(log n).
  std::optional<AssetEntry> find(std::string_view path) const;

  std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
};

// The table compiled into this executable (generated source).
AssetTable embedded_assets();

}  // namespace kelvane::shell
