// Sound components and clips, so that scene and template files can hold them.
#include "platform/RegisterTypes.h"
#include "platform/audio/AudioAssets.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"

namespace platform {

// Described by name only, with no members: the JSON form of a clip is the path string that the
// codec below reads and writes.
TypeInfo& DescribeType(TypeTag<AudioClip>) { return json::detail::Builtin("Platform.AudioClip", typeid(AudioClip), TypeKind::Class); }

TypeInfo& DescribeType(TypeTag<AudioRolloffMode>) {
    return TypeBuilder<AudioRolloffMode>("Platform.AudioRolloffMode")
        .Value("Logarithmic", AudioRolloffMode::Logarithmic)
        .Value("Linear", AudioRolloffMode::Linear)
        .Info();
}

namespace json {
// A null clip is written as an empty value, which a file keeps apart from a clip that failed to
// write.
bool Codec<std::shared_ptr<AudioClip>, void>::Write(Writer& w, const std::shared_ptr<AudioClip>& v, Value& out) {
    if (!v) {
        out = Value();
        return true;
    }
    // The path is all that gets stored, so a clip without one would leave Read nothing to load;
    // out is left as it was.
    if (v->resourcePath().empty()) {
        w.Error("A clip made in code (" + v->name + ") cannot be written; left out");
        return false;
    }
    out = w.doc().String(v->resourcePath());
    return true;
}

// The target changes only on success or on an explicit null; after either error it keeps the clip
// it had.
bool Codec<std::shared_ptr<AudioClip>, void>::Read(Reader& r, const Value& in, std::shared_ptr<AudioClip>& v) {
    if (in.IsNull()) {
        v = nullptr;
        return true;
    }
    if (!in.IsString()) {
        r.Error("Expected the path of a sound but got " + Excerpt(in));
        return false;
    }
    std::string path(in.AsString());
    // The clip comes from the asset loader by path, so no sample data passes through the JSON.
    auto found = AudioClips::Load(path);
    if (!found) {
        r.Error("Unknown sound \"" + path + "\"");
        return false;
    }
    v = std::move(found);
    return true;
}
}  // namespace json

// Properties are bound to the public getters and setters, so the private settings need no
// exposure. Each Range belongs to the Property just before it, so a new property must not be
// inserted between the two.
void RegisterPlatformAudioTypes() {
    constexpr MemberFlags kSet = MemberFlags::SerializeField;
    TypeOf<AudioClip>();
    TypeBuilder<AudioSource>("Platform.AudioSource")
        .Base<Behaviour>()
        .Property("clip", &AudioSource::clip, &AudioSource::set_clip, kSet)
        .Property("volume", &AudioSource::volume, &AudioSource::set_volume, kSet)
        .Range(0, 1)
        .Property("pitch", &AudioSource::pitch, &AudioSource::set_pitch, kSet)
        .Range(-3, 3)
        .Property("loop", &AudioSource::loop, &AudioSource::set_loop, kSet)
        .Property("mute", &AudioSource::mute, &AudioSource::set_mute, kSet)
        .Property("spatialBlend", &AudioSource::spatialBlend, &AudioSource::set_spatialBlend, kSet)
        .Range(0, 1)
        .Property("minDistance", &AudioSource::minDistance, &AudioSource::set_minDistance, kSet)
        .Range(0, 1e6)
        .Property("maxDistance", &AudioSource::maxDistance, &AudioSource::set_maxDistance, kSet)
        .Range(0, 1e6)
        .Property("rolloffMode", &AudioSource::rolloffMode, &AudioSource::set_rolloffMode, kSet)
        .Property("dopplerLevel", &AudioSource::dopplerLevel, &AudioSource::set_dopplerLevel, kSet)
        .Range(0, 5)
        .Property("priority", &AudioSource::priority, &AudioSource::set_priority, kSet)
        .Range(0, 256)
        .Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::set_playOnAwake, kSet)
        .Property("ignoreListenerPause", &AudioSource::ignoreListenerPause, &AudioSource::set_ignoreListenerPause, kSet);
    // No properties here: listener volume and pause are static and live in AudioSystem, not in the
    // component.
    TypeBuilder<AudioListener>("Platform.AudioListener").Base<Behaviour>();
}

}  // namespace platform
