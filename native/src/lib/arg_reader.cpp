/*
 * Turns a request's JSON argument values into typed values, or into the reason the page is shown
 * instead. describe names the value that was found, and invalid_type pairs that with what was
 * expected. Each Decoder specialisation checks one JSON kind; PathArg builds on the string
 * decoder. member finds a key's value by pointer without copying it, and the Object decoder points
 * at the value rather than copying it.
 */
#include "lib/arg_reader.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace kelvane::args {

namespace {

using nlohmann::json;

// A string as a debug print shows it: quoted, with quotes, backslashes and
// control characters escaped.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  // Bytes are read unsigned, so values from 0x80 up take the default branch and pass through
  // unchanged, which keeps UTF-8 text readable.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string float_text(double value) {
  char buf[400];
  // Fixed notation with no precision gives the shortest text that reads back as the same double,
  // so 2.5 gives "2.5". 400 bytes hold even the largest double, about 309 digits, so to_string is
  // used only if to_chars reports an error.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string out = ec == std::errc() ? std::string(buf, end) : std::to_string(value);
  // Whole values come out without a point, so 3.0 would read "3"; appending ".0" makes it "3.0",
  // which marks it as a float.
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

}  // namespace

std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "unit value";
    case json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<int64_t>()) + "`";
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<uint64_t>()) + "`";
    case json::value_t::number_float:
      return "floating point `" + float_text(value.get<double>()) + "`";
    case json::value_t::string: return "string " + quoted(value.get_ref<const std::string&>());
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    // The kinds left over, binary and discarded values, are described as bytes.
    default: return "bytes";
  }
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

namespace detail {

std::string invalid_type(const json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

const json* member(const CommandArgs& args, std::string_view key) {
  if (!args.value || !args.value->is_object()) return nullptr;
  auto it = args.value->find(key);
  return it == args.value->end() ? nullptr : &*it;
}

std::string missing(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string bytes_payload(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " expected a value for key " + std::string(key) +
         " but the IPC call used a bytes payload";
}

template <>
std::expected<std::string, std::string> Decoder<std::string>::decode(const json& value) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
  return value.get<std::string>();
}

template <>
std::expected<PathArg, std::string> Decoder<PathArg>::decode(const json& value) {
  auto text = Decoder<std::string>::decode(value);
  if (!text) return std::unexpected(std::move(text.error()));
  // The string decoder runs first, so a value that isn't a string is refused with its reason
  // before the NUL check.
  if (text->find('\0') != std::string::npos) {
    return std::unexpected(std::string("the path contains a NUL character"));
  }
  return PathArg(std::move(*text));
}

template <>
std::expected<int64_t, std::string> Decoder<int64_t>::decode(const json& value) {
  // nlohmann stores a non-negative parsed integer as unsigned, so this branch is the usual path
  // for 0 and up. For example, 9223372036854775808 is one above the i64 range and is refused as an
  // invalid value rather than an invalid type.
  if (value.is_number_unsigned()) {
    uint64_t u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return std::unexpected("invalid value: " + describe(value) + ", expected i64");
    }
    return static_cast<int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  return std::unexpected(invalid_type(value, "i64"));
}

template <>
std::expected<bool, std::string> Decoder<bool>::decode(const json& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

template <>
std::expected<Object, std::string> Decoder<Object>::decode(const json& value) {
  if (!value.is_object()) return std::unexpected(invalid_type(value, "a map"));
  return Object{CommandArgs{&value, false}};
}

}  // namespace detail

}  // namespace kelvane::args
