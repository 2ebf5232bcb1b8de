#pragma once
// What a component's header needs to declare its registration (`describe`) and a codec for a
// type of its own: declarations only. The registry's definitions, and with them the JSON
// library, are in engine/Registry.h, for the .cpp files that fill the tables; a header that
// sees only this one keeps every file that includes it light.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <variant>

namespace engine {

using Json = nlohmann::json;

// Argument of a named operation.
using OpArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgType { None, Int, Float, Bool, Text };

class ReadContext;
// How a field type is read from and written to JSON (specialised in engine/Registry.h and
// beside the types of their own).
template <class T, class = void>
struct Codec;
template <class Owner>
class Fields;
template <class C>
class Kind;

}  // namespace engine
