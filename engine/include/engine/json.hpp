#pragma once
// JSON encode and decode on nlohmann-json, without exceptions: text that does not decode
// gives nothing, and encoding never throws (invalid UTF-8 is replaced).
//
// Every document the game reads comes from a file or the network, so decoding refuses one
// that is larger than kMaxDocumentBytes or nested deeper than kMaxDocumentDepth. The reader
// itself would cope, but writing, copying and comparing a value are recursive: a document
// nested a hundred thousand deep would overflow the stack at the first save or copy.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/limits.hpp"

namespace engine {

using Json = nlohmann::json;

enum class JsonFault { none, tooLarge, tooDeep, malformed };
// A few words for a log line: "larger than 8 MiB", "nested deeper than 64 levels", ...
std::string describe(JsonFault fault);

// The deepest nesting of arrays and objects in a JSON text (brackets inside strings do not
// count), scanning no further than the first point deeper than `limit`. A scalar is 0 deep.
int jsonNestingDepth(std::string_view text, int limit = kMaxDocumentDepth);

// Decodes a document within the limits above; `fault`, when given, says why nothing came.
std::optional<Json> decodeJson(std::string_view text, JsonFault* fault = nullptr);
std::string encodeJson(const Json& value);
std::string encodeJson(const nlohmann::ordered_json& value);

}  // namespace engine
