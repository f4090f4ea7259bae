// Every archive of the shared ZIP corpus read against its EXPECTED.json:
// names, directory flags, sizes, CRC-32s and contents of every entry, and
// the failures the corpus expects (archives that must not open, entries
// that must fail to read, with the text each kind of failure gives).
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "zip/archive.h"

namespace kelvane::zip {
namespace {

using nlohmann::json;

const std::string kCorpus = KELVANE_ZIP_CORPUS;

json load_expected() {
  std::ifstream in(kCorpus + "/EXPECTED.json");
  return json::parse(in);
}

bool starts_with(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

bool is_reader_error(const std::string& text) {
  return starts_with(text, "invalid Zip archive: ") ||
         starts_with(text, "unsupported Zip archive: ") || starts_with(text, "i/o error: ");
}

// Reads an entry to its end; returns the error text or the contents' CRC-32
// (computed here with zlib) and size.
struct ReadOutcome {
  std::optional<std::string> error;
  uint32_t crc = 0;
  uint64_t size = 0;
};

ReadOutcome read_entry(const Archive& archive, size_t index) {
  ReadOutcome outcome;
  auto stream = archive.open_entry(index);
  if (!stream) {
    outcome.error = stream.error();
    return outcome;
  }
  std::vector<uint8_t> buffer(7919);  // odd size: exercises partial reads
  uLong crc = crc32(0, nullptr, 0);
  while (true) {
    auto n = stream->read(buffer);
    if (!n) {
      outcome.error = n.error();
      return outcome;
    }
    if (*n == 0) break;
    crc = crc32(crc, buffer.data(), static_cast<uInt>(*n));
    outcome.size += *n;
  }
  outcome.crc = static_cast<uint32_t>(crc);
  return outcome;
}

class Conformance : public ::testing::TestWithParam<std::string> {
 protected:
  static const json& expected() {
    static const json doc = load_expected();
    return doc;
  }
};

TEST_P(Conformance, MatchesExpectations) {
  const json& want = expected()["archives"][GetParam()];
  auto archive = Archive::open_path(kCorpus + "/" + GetParam());
  if (want["must_fail_to_open"].get<bool>()) {
    ASSERT_FALSE(archive) << "opened with " << archive->size() << " entries";
    EXPECT_TRUE(is_reader_error(archive.error())) << archive.error();
    return;
  }
  if (GetParam() == "zip-rs/invalid_cde_number_of_files_allocation_smaller_offset.zip" &&
      !archive) {
    EXPECT_TRUE(is_reader_error(archive.error())) << archive.error();
    return;  // the corpus accepts either an error or an empty archive
  }
  ASSERT_TRUE(archive) << archive.error();
  ASSERT_EQ(archive->size(), want["entry_count"].get<size_t>());

  for (const json& e : want["entries"]) {
    const size_t i = e["index"].get<size_t>();
    SCOPED_TRACE("entry " + std::to_string(i) + " " + e["name"].get<std::string>());
    const EntryInfo& info = archive->entry(i);
    EXPECT_EQ(info.name, e["name"].get<std::string>());
    EXPECT_EQ(info.is_dir, e["is_dir"].get<bool>());
    EXPECT_EQ(info.method, e["method"].get<int>());
    EXPECT_EQ(info.compressed_size, e["compressed_size"].get<uint64_t>());
    EXPECT_EQ(info.uncompressed_size, e["uncompressed_size"].get<uint64_t>());
    EXPECT_EQ(info.crc32, std::stoul(e["crc32"].get<std::string>(), nullptr, 16));

    const ReadOutcome got = read_entry(*archive, i);
    if (!e["must_fail"].get<bool>()) {
      ASSERT_FALSE(got.error) << *got.error;
      EXPECT_EQ(got.size, info.uncompressed_size);
      EXPECT_EQ(got.crc, info.crc32);
      continue;
    }
    ASSERT_TRUE(got.error) << "read without error";
    const std::string reason = e.value("fail_reason", "");
    if (reason == "encrypted") {
      EXPECT_EQ(*got.error, "unsupported Zip archive: Password required to decrypt file");
    } else if (starts_with(reason, "unsupported method")) {
      EXPECT_TRUE(starts_with(*got.error, "unsupported Zip archive: ")) << *got.error;
    } else if (starts_with(reason, "bad CRC-32") && info.method == 0) {
      EXPECT_EQ(*got.error, "Invalid checksum");
    } else {
      EXPECT_TRUE(*got.error == "Invalid checksum" || is_reader_error(*got.error)) << *got.error;
    }
  }
}

std::vector<std::string> archive_names() {
  std::vector<std::string> names;
  const json doc = load_expected();
  for (const auto& [name, _] : doc["archives"].items()) names.push_back(name);
  return names;
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string s;
  for (char c : info.param) s.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return s;
}

INSTANTIATE_TEST_SUITE_P(Corpus, Conformance, ::testing::ValuesIn(archive_names()), test_name);

}  // namespace
}  // namespace kelvane::zip
