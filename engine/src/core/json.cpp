#include "engine/json.hpp"

namespace engine {

std::string describe(JsonFault fault) {
  switch (fault) {
    case JsonFault::none: return "well formed";
    case JsonFault::tooLarge: return "larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MiB";
    case JsonFault::tooDeep: return "nested deeper than " + std::to_string(kMaxDocumentDepth) + " levels";
    case JsonFault::malformed: return "not well-formed JSON";
  }
  return "unknown";
}

int jsonNestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > limit) return deepest;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

std::optional<Json> decodeJson(std::string_view text, JsonFault* fault) {
  auto fail = [&](JsonFault f) -> std::optional<Json> {
    if (fault) *fault = f;
    return std::nullopt;
  };
  if (fault) *fault = JsonFault::none;
  if (text.size() > kMaxDocumentBytes) return fail(JsonFault::tooLarge);
  // Checked before decoding, so a deep document is never built at all.
  if (jsonNestingDepth(text) > kMaxDocumentDepth) return fail(JsonFault::tooDeep);
  Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return fail(JsonFault::malformed);
  return j;
}

std::string encodeJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string encodeJson(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace engine
