#pragma once
// JSON encode and decode on nlohmann-json, without exceptions: text that does not decode
// gives nothing, and encoding never throws (invalid UTF-8 is replaced).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::json;

std::optional<Json> decodeJson(std::string_view text);
std::string encodeJson(const Json& value);
std::string encodeJson(const nlohmann::ordered_json& value);

}  // namespace engine
