/*
 * Wraps nlohmann JSON so that malformed text decodes to an empty optional instead of throwing, and
 * invalid UTF-8 is replaced when values are written as compact text.
 */
#include "engine/json.hpp"

namespace engine {

std::optional<Json> decodeJson(std::string_view text) {
  Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  // The text "null" is valid and returns a null value, not an empty optional.
  if (j.is_discarded()) return std::nullopt;
  return j;
}

std::string encodeJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string encodeJson(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace engine
