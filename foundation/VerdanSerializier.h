#pragma once
// The game's JSON writer and reader (profile values, mission data, dialogs, camera parameter
// files, road graphs): typed text carrying "$type", "$id"/"$ref" and "$content".
#include <string>
#include <string_view>

#include "platform/core/Serializer.h"

class VerdanSerializier {
public:
    // Writes the value as "any object", so the text always names its type. What cannot be
    // written is left out; nothing is reported.
    template <class T>
    static std::string JSONSerialize(const T& value) {
        return platform::json::Serialize(value);
    }
    static std::string JSONSerialize(const char* text) { return platform::json::Serialize(text); }

    // Reads text as "any object": its "$type" decides what is built; a type name that is not
    // registered yields nothing. Malformed text raises platform::json::ParseError.
    static platform::Box JSONDeserialize(std::string_view text);

    // Reads text as a T; "$type" is honoured when it names T or a type derived from it.
    template <class T>
    static T JSONDeserialize(std::string_view text) {
        return platform::json::DeserializeAs<T>(text);
    }
};
