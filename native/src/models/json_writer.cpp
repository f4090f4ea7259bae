/*
 * Builds compact JSON text by appending to one std::string, with no intermediate tree.
 * ObjectWriter writes an opening brace when it is made and the closing brace when it is destroyed,
 * so each append overload finishes its object only as its writer goes out of scope. Fields come
 * out in the order they are called, with a comma before every field after the first. List answers
 * are first sized with size_hint so the output is reserved once, then filled element by element.
 * Every string, keys included, goes through append_json_string.
 */
#include "models/json_writer.h"

namespace kelvane {

namespace {

// The closing brace is written only when the writer is destroyed, so the text must not be read
// while a writer on it is still alive.
class ObjectWriter {
 public:
  // Holds a reference, so the string must outlive the writer.
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  ~ObjectWriter() { out_ += '}'; }

  void field(std::string_view key, const std::string& value) {
    begin(key);
    append_json_string(out_, value);
  }
  // An empty optional still writes its key, with the literal null, so every object always has the
  // same set of keys.
  void field(std::string_view key, const std::optional<std::string>& value) {
    if (value) {
      field(key, *value);
    } else {
      begin(key);
      out_ += "null";
    }
  }
  void field(std::string_view key, int64_t value) {
    begin(key);
    out_ += std::to_string(value);
  }
  void field(std::string_view key, const std::optional<int64_t>& value) {
    if (value) {
      field(key, *value);
    } else {
      begin(key);
      out_ += "null";
    }
  }

 private:
  // first_ decides the comma: the fields id then name give {"id":"a","name":"b"}.
  void begin(std::string_view key) {
    if (!first_) out_ += ',';
    first_ = false;
    append_json_string(out_, key);
    out_ += ':';
  }

  std::string& out_;
  bool first_ = true;
};

void append(std::string& out, const Model& m) {
  ObjectWriter w(out);
  w.field("id", m.id);
  w.field("name", m.name);
  w.field("description", m.description);
  w.field("category", m.category);
  w.field("extension", m.extension);
  w.field("original_filename", m.original_filename);
  w.field("file_path", m.file_path);
  w.field("thumbnail_path", m.thumbnail_path);
  w.field("metadata", m.metadata);
  w.field("maker_category", m.maker_category);
  w.field("created_at", m.created_at);
  w.field("updated_at", m.updated_at);
  w.field("project_id", m.project_id);
}

void append(std::string& out, const Project& p) {
  ObjectWriter w(out);
  w.field("id", p.id);
  w.field("name", p.name);
  w.field("created_at", p.created_at);
  w.field("model_count", p.model_count);
  w.field("folder_path", p.folder_path);
  w.field("notes", p.notes);
}

void append(std::string& out, const Tag& t) {
  ObjectWriter w(out);
  w.field("id", t.id);
  w.field("name", t.name);
}

// The size of a record's JSON before escaping, give or take a few bytes: a
// list answer is sized once instead of doubling (and copying) its way up to
// tens of megabytes.
size_t text_size(const std::string& text) { return text.size() + 2; }
// An absent text is counted as 4 bytes, the length of null; a present one as its length plus two
// quotes.
size_t text_size(const std::optional<std::string>& text) { return text ? text->size() + 2 : 4; }
// 20 bytes is the length of the longest int64 in decimal, -9223372036854775808, and also covers
// null.
size_t number_size(const std::optional<int64_t>&) { return 20; }

size_t size_hint(const Model& m) {
  // sizeof counts the literal's terminating NUL as well, so this is one byte more than the key
  // text itself.
  constexpr size_t kKeys =
      sizeof(R"({"id":,"name":,"description":,"category":,"extension":,"original_filename":,)"
             R"("file_path":,"thumbnail_path":,"metadata":,"maker_category":,"created_at":,)"
             R"("updated_at":,"project_id":})");
  // The metadata object's own quotes are escaped: a few bytes more.
  return kKeys + 16 + text_size(m.id) + text_size(m.name) + text_size(m.description) +
         text_size(m.category) + text_size(m.extension) + text_size(m.original_filename) +
         text_size(m.file_path) + text_size(m.thumbnail_path) + text_size(m.metadata) +
         text_size(m.maker_category) + text_size(m.created_at) + text_size(m.updated_at) +
         text_size(m.project_id);
}
size_t size_hint(const Project& p) {
  constexpr size_t kKeys =
      sizeof(R"({"id":,"name":,"created_at":,"model_count":,"folder_path":,"notes":})");
  return kKeys + text_size(p.id) + text_size(p.name) + text_size(p.created_at) +
         number_size(p.model_count) + text_size(p.folder_path) + text_size(p.notes);
}
size_t size_hint(const Tag& t) {
  return sizeof(R"({"id":,"name":})") + text_size(t.id) + text_size(t.name);
}

template <typename T>
std::string list_to_json(const std::vector<T>& items) {
  // 2 for the brackets, plus one comma per item (one more than is written); an empty vector
  // reserves 2 and yields [].
  size_t total = 2;
  for (const T& item : items) total += size_hint(item) + 1;
  std::string out;
  // Escaping can make the text longer than the hint; the string then grows as usual, and only the
  // one big reallocation is avoided.
  out.reserve(total);
  out += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    append(out, items[i]);
  }
  out += ']';
  return out;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Example: for a"b, byte 1 flushes "a", writes \", sets run to 2, and the tail appends b, giving
  // "a\"b".
  size_t run = 0;  // start of the current stretch that needs no escaping
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Bytes of 0x80 and above, and 0x7F, fall through unescaped, so multi-byte UTF-8 sequences are
    // copied byte for byte.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  // Flushes the trailing stretch; an empty text produces "".
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

void append_json(std::string& out, const Model& model) { append(out, model); }

// The list is already JSON text, so it is moved out without being parsed or escaped again.
std::string to_json(ModelListJson list) { return std::move(list.json); }

std::string to_json(const Model& model) {
  std::string out;
  append(out, model);
  return out;
}
std::string to_json(const Project& project) {
  std::string out;
  append(out, project);
  return out;
}
std::string to_json(const Tag& tag) {
  std::string out;
  append(out, tag);
  return out;
}
std::string to_json(const VaultStats& s) {
  std::string out;
  {
    ObjectWriter w(out);
    w.field("total_models", s.total_models);
    w.field("total_projects", s.total_projects);
    w.field("three_d_count", s.three_d_count);
    w.field("laser_vector_count", s.laser_vector_count);
    w.field("laser_raster_count", s.laser_raster_count);
    w.field("other_count", s.other_count);
  }
  return out;
}
std::string to_json(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}
std::string to_json(const std::optional<std::string>& text) {
  // An empty optional gives the bare literal null, not a quoted string.
  return text ? to_json(std::string_view(*text)) : std::string("null");
}
std::string to_json(const std::vector<Model>& models) { return list_to_json(models); }
std::string to_json(const std::vector<Project>& projects) { return list_to_json(projects); }
std::string to_json(const std::vector<Tag>& tags) { return list_to_json(tags); }

}  // namespace kelvane
