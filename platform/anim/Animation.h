#pragma once
// The simple animation component: named clips played directly (no state machine), with
// cross-fades, queued plays and wrap modes. Clips bind to bones by path below the object.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace platform {

enum class QueueMode { CompleteOthers = 0, PlayNow = 2 };
enum class PlayMode { StopSameLayer = 0, StopAll = 4 };

class AnimationState {
public:
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float time = 0.0f;  // seconds, unbounded
    float speed = 1.0f;
    float weight = 0.0f;
    bool enabled = false;
    WrapMode wrapMode = WrapMode::Default;
    float length() const { return clip ? clip->length : 0.0f; }
    float normalizedTime() const { return length() > 0.0f ? time / length() : 0.0f; }
    void set_normalizedTime(float t) { time = t * length(); }

    // Fading, set by CrossFade.
    float fadeTarget = 0.0f;
    float fadeSpeed = 0.0f;
    bool queued = false;
};

class Animation : public Behaviour {
public:
    Animation() = default;
    Animation(const Animation& other);
    ~Animation() override;

    std::shared_ptr<AnimationClip> clip;  // the default clip
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;

    void AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name);
    // Clip files, for scene and template files: each is added under its clip's name; the first is
    // the default clip.
    std::vector<std::string> clipFiles() const;
    void set_clipFiles(const std::vector<std::string>& files);
    void RemoveClip(std::string_view name);
    int GetClipCount() const { return static_cast<int>(states_.size()); }
    // The state of a clip by name, or null.
    AnimationState* operator[](std::string_view name);
    AnimationState* GetState(std::string_view name) { return (*this)[name]; }

    // Plays the default clip, or the named one; false when there is no such clip.
    bool Play(PlayMode mode = PlayMode::StopSameLayer);
    bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    // Fades the named clip in and the others out over `fadeLength` seconds.
    void CrossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    // Plays the clip after the ones playing now finish (or now).
    AnimationState* PlayQueued(std::string_view name, QueueMode queue = QueueMode::CompleteOthers);
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;
    // Samples the clips at their current times (without advancing).
    void Sample();

    void Advance(float dt);
    int systemSlot_ = -1;

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;
    void Internal_Destroy() override;

private:
    WrapMode ModeOf(const AnimationState& s) const;
    bool Finished(const AnimationState& s) const;
    void Apply();
    std::vector<std::unique_ptr<AnimationState>> states_;
    std::vector<std::string> files_;
    bool started_ = false;
};

}  // namespace platform
