// The argument binder: reads a request's arguments by key into typed values,
// with the rejection reasons the page sees. The program's commands and the
// shell's plugin operations both read through it, so handlers never see JSON.
// Pure functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/path_arg.h"
#include "lib/dispatcher.h"

namespace kelvane::args {

// How a present JSON value is described in a reason: "unit value",
// "boolean `true`", "integer `5`", "floating point `2.5`", "string \"x\"",
// "sequence" or "map".
std::string describe(const nlohmann::json& value);

// An argument that is itself a JSON object, whose members are read by key
// with the same rules (the open panel's options and its filters). It points
// into the request, which must outlive it.
struct Object {
  CommandArgs members;
};

namespace detail {

// Converts a present value to T. The kinds: std::string, PathArg (a text
// without a NUL byte), int64_t, bool, Object, and std::vector of any of them.
template <typename T>
struct Decoder {
  static std::expected<T, std::string> decode(const nlohmann::json& value);
};
template <>
std::expected<std::string, std::string> Decoder<std::string>::decode(const nlohmann::json&);
template <>
std::expected<PathArg, std::string> Decoder<PathArg>::decode(const nlohmann::json&);
template <>
std::expected<int64_t, std::string> Decoder<int64_t>::decode(const nlohmann::json&);
template <>
std::expected<bool, std::string> Decoder<bool>::decode(const nlohmann::json&);
template <>
std::expected<Object, std::string> Decoder<Object>::decode(const nlohmann::json&);

// "invalid type: {found}, expected {expected}".
std::string invalid_type(const nlohmann::json& value, std::string_view expected);

template <typename T>
struct Decoder<std::vector<T>> {
  static std::expected<std::vector<T>, std::string> decode(const nlohmann::json& value) {
    if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
    std::vector<T> out;
    out.reserve(value.size());
    for (const auto& element : value) {
      auto decoded = Decoder<T>::decode(element);
      if (!decoded) return std::unexpected(std::move(decoded.error()));
      out.push_back(std::move(*decoded));
    }
    return out;
  }
};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The member `key` of the arguments, or null when they are not an object or
// have no such member.
const nlohmann::json* member(const CommandArgs& args, std::string_view key);
std::string missing(std::string_view command, std::string_view key);
std::string bytes_payload(std::string_view command, std::string_view key);

}  // namespace detail

// Reads `key` as the kind T: one of the decoder's kinds, or std::optional of
// one, which a missing key or null leaves empty. On failure returns the
// reason: "command {} expected a value for key {} but the IPC call used a
// bytes payload" (optional kinds too), "command {} missing required key {}",
// "invalid type: {}, expected {}" or "invalid value: {}, expected i64" (an
// integer above the signed 64-bit range), or "the path contains a NUL
// character" for a PathArg.
template <typename T>
std::expected<T, std::string> read(const CommandArgs& args, std::string_view command,
                                   std::string_view key) {
  if (args.bytes_payload) return std::unexpected(detail::bytes_payload(command, key));
  const nlohmann::json* value = detail::member(args, key);
  if constexpr (detail::IsOptional<T>::value) {
    if (!value || value->is_null()) return T();
    auto decoded = detail::Decoder<typename T::value_type>::decode(*value);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    return T(std::move(*decoded));
  } else {
    if (!value) return std::unexpected(detail::missing(command, key));
    return detail::Decoder<T>::decode(*value);
  }
}

// "invalid args `{key}` for command `{command}`: {reason}".
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);

// Reads the keys in order as the kinds Ts. The first failure ends the reading
// (the keys after it are not examined) and is returned as invalid_args' text.
template <typename... Ts>
std::expected<std::tuple<Ts...>, std::string> read_all(
    const CommandArgs& args, std::string_view command,
    const std::array<std::string_view, sizeof...(Ts)>& keys) {
  std::tuple<std::optional<Ts>...> values;
  std::string failure;
  [[maybe_unused]] auto read_one = [&]<size_t K>(std::integral_constant<size_t, K>) {
    using T = std::tuple_element_t<K, std::tuple<Ts...>>;
    auto value = read<T>(args, command, keys[K]);
    if (!value) {
      failure = invalid_args(keys[K], command, value.error());
      return false;
    }
    std::get<K>(values).emplace(std::move(*value));
    return true;
  };
  return [&]<size_t... I>(std::index_sequence<I...>)
      ->std::expected<std::tuple<Ts...>, std::string> {
    // && evaluates left to right and stops at the first failing argument.
    if (!(read_one(std::integral_constant<size_t, I>{}) && ...)) return std::unexpected(failure);
    return std::tuple<Ts...>(std::move(*std::get<I>(values))...);
  }
  (std::index_sequence_for<Ts...>{});
}

}  // namespace kelvane::args
