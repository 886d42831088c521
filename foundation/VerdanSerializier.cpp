/*
 * Hands untyped reads to the platform's JSON reader, unchanged.
 */
#include "foundation/VerdanSerializier.h"

platform::Box VerdanSerializier::JSONDeserialize(std::string_view text) { return platform::json::Deserialize(text); }
