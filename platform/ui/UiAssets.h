#pragma once
// Sprites in scene and template files: a sprite showing a whole picture is written as the picture's
// path under data/ ("UI/Controls/ring.png"). Include this header wherever a component describes a
// sprite member.
#include <memory>

#include "platform/core/Serializer.h"
#include "platform/ui/Sprite.h"

namespace platform {

TypeInfo& DescribeType(TypeTag<Sprite>);

namespace json {
template <>
struct Codec<std::shared_ptr<Sprite>, void> {
    static const TypeInfo& Declared() { return TypeOf<Sprite>(); }
    static bool Write(Writer& w, const std::shared_ptr<Sprite>& v, Value& out);
    static bool Read(Reader& r, const Value& in, std::shared_ptr<Sprite>& v);
};
}  // namespace json

}  // namespace platform
