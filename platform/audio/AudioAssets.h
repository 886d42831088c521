#pragma once
// Clips in scene and template files: a member held as a shared clip is written as the packaged
// path it was loaded from ("Sounds/explosion.wav") and read back through AudioClips::Load. Include
// this header wherever a component describes such a member.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Serializer.h"

namespace platform {

TypeInfo& DescribeType(TypeTag<AudioClip>);

namespace json {
template <>
struct Codec<std::shared_ptr<AudioClip>, void> {
    static const TypeInfo& Declared() { return TypeOf<AudioClip>(); }
    static bool Write(Writer& w, const std::shared_ptr<AudioClip>& v, Value& out);
    static bool Read(Reader& r, const Value& in, std::shared_ptr<AudioClip>& v);
};
}  // namespace json

}  // namespace platform
