/*
 * Plays named clips straight onto an object's bones. Each clip has a state with its own time,
 * weight and fade, and Play, CrossFade, PlayQueued and Stop work by changing those states. Advance
 * moves times and fades on, then Apply blends the enabled states into the bones' local transforms,
 * and only after that are finished clips switched off and a queued one started. Play also applies
 * its pose at once, while a cross-fade first shows at the next Advance or Sample.
 */
#include "platform/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationAssets.h"
#include "platform/anim/detail/AnimatorSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace platform {

// States are copied one by one because each keeps its own time and weight, while the clips
// themselves stay shared. The copy starts stopped, and started_ is left false so that automatic
// play runs again on the copy's first enable.
Animation::Animation(const Animation& o)
    : Behaviour(o), clip(o.clip), playAutomatically(o.playAutomatically), wrapMode(o.wrapMode), files_(o.files_) {
    for (const auto& s : o.states_) {
        auto copy = std::make_unique<AnimationState>(*s);
        copy->time = 0.0f;
        copy->enabled = false;
        copy->weight = 0.0f;
        states_.push_back(std::move(copy));
    }
}

Animation::~Animation() { AnimatorSystem::Instance().RemoveLegacy(this); }

void Animation::Internal_Enable() {
    AnimatorSystem::Instance().AddLegacy(this);
    // Automatic play belongs to the first enable only; enabling again later carries on with the
    // states as they were left.
    if (playAutomatically && !started_) {
        started_ = true;
        if (clip) {
            // A clip assigned straight to the field has no state yet, and Play finds clips by
            // state name.
            if (!(*this)[clip->name]) AddClip(clip, clip->name);
            Play(clip->name);
        }
    }
}
void Animation::Internal_Disable() { AnimatorSystem::Instance().RemoveLegacy(this); }
void Animation::Internal_Destroy() { AnimatorSystem::Instance().RemoveLegacy(this); }

void Animation::AddClip(std::shared_ptr<AnimationClip> c, const std::string& name) {
    if (!c) return;
    // A name already in use keeps its state, with its time, weight and wrap mode, so state
    // pointers handed out earlier stay valid.
    if (AnimationState* s = (*this)[name]) {
        s->clip = std::move(c);
        return;
    }
    auto s = std::make_unique<AnimationState>();
    s->name = name;
    s->clip = std::move(c);
    s->wrapMode = s->clip->wrapMode;
    states_.push_back(std::move(s));
}

std::vector<std::string> Animation::clipFiles() const { return files_; }

// A file that fails is logged and skipped, the rest still load. If the first one fails, the
// default clip stays what it was before.
void Animation::set_clipFiles(const std::vector<std::string>& files) {
    files_ = files;
    for (size_t i = 0; i < files.size(); ++i) {
        std::string problem;
        bool missing = false;
        auto c = AnimationAssets::LoadClip(files[i], &problem, &missing);
        if (!c) {
            if (missing) Debug::LogWarning(problem);
            else Debug::LogError(problem);
            continue;
        }
        AddClip(c, c->name);
        if (i == 0) clip = c;
    }
}

// Frees the state, so a pointer to it from operator[] or PlayQueued must not be used afterwards.
void Animation::RemoveClip(std::string_view name) {
    states_.erase(std::remove_if(states_.begin(), states_.end(), [&](const auto& s) { return s->name == name; }), states_.end());
}

AnimationState* Animation::operator[](std::string_view name) {
    for (auto& s : states_)
        if (s->name == name) return s.get();
    return nullptr;
}

bool Animation::Play(PlayMode mode) { return clip ? Play(clip->name, mode) : false; }

bool Animation::Play(std::string_view name, PlayMode) {
    AnimationState* target = (*this)[name];
    if (!target) return false;
    for (auto& s : states_)
        if (s.get() != target) s->enabled = false, s->weight = 0.0f, s->queued = false;
    target->enabled = true;
    target->queued = false;
    target->time = 0.0f;
    target->weight = 1.0f;
    // Ends any fade still running on this state; otherwise the next Advance would pull its weight
    // away from 1.
    target->fadeSpeed = 0.0f;
    Apply();
    return true;
}

// Weights move at 1 / fadeLength per second: 0.25 s gives a speed of 4. A length of zero or less
// uses a huge speed, so the next Advance with time in it completes the fade. A target already
// playing keeps its time and weight and rises from there.
void Animation::CrossFade(std::string_view name, float fadeLength, PlayMode) {
    AnimationState* target = (*this)[name];
    if (!target) return;
    float speed = fadeLength > 0.0f ? 1.0f / fadeLength : 1e9f;
    for (auto& s : states_) {
        if (s.get() == target) continue;
        if (s->enabled) s->fadeTarget = 0.0f, s->fadeSpeed = speed;
    }
    if (!target->enabled) {
        target->enabled = true;
        target->time = 0.0f;
        target->weight = 0.0f;
    }
    target->queued = false;
    target->fadeTarget = 1.0f;
    target->fadeSpeed = speed;
}

AnimationState* Animation::PlayQueued(std::string_view name, QueueMode queue) {
    AnimationState* target = (*this)[name];
    if (!target) return nullptr;
    if (queue == QueueMode::PlayNow || !isPlaying()) {
        Play(name);
        return target;
    }
    // Only marks the state; Advance starts it once a clip has finished and nothing else is
    // enabled.
    target->queued = true;
    return target;
}

void Animation::Stop() {
    for (auto& s : states_) s->enabled = false, s->weight = 0.0f, s->time = 0.0f, s->queued = false;
}
void Animation::Stop(std::string_view name) {
    if (AnimationState* s = (*this)[name]) s->enabled = false, s->weight = 0.0f, s->time = 0.0f;
}

bool Animation::IsPlaying(std::string_view name) const {
    for (const auto& s : states_)
        if (s->name == name) return s->enabled;
    return false;
}
bool Animation::isPlaying() const {
    for (const auto& s : states_)
        if (s->enabled) return true;
    return false;
}

// The state's own mode wins, then the component's, then the clip's loop flag, so the result is
// never Default.
WrapMode Animation::ModeOf(const AnimationState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    if (wrapMode != WrapMode::Default) return wrapMode;
    return s.clip && s.clip->loop ? WrapMode::Loop : WrapMode::Once;
}

// Looping and ping-pong clips do not finish, nor does one with a negative speed.
bool Animation::Finished(const AnimationState& s) const {
    WrapMode m = ModeOf(s);
    return (m == WrapMode::Once || m == WrapMode::Default) && s.speed >= 0.0f && s.time >= s.length();
}

void Animation::Advance(float dt) {
    bool anyFinished = false;
    for (auto& s : states_) {
        if (!s->enabled) continue;
        s->time += dt * s->speed;
        if (s->fadeSpeed > 0.0f) {
            float d = s->fadeSpeed * dt;
            // The clamp lands exactly on the target, which the equality test below relies on:
            // weight 0.9 with a step of 0.2 towards 1 gives 1, not 1.1.
            s->weight = s->weight < s->fadeTarget ? std::min(s->fadeTarget, s->weight + d) : std::max(s->fadeTarget, s->weight - d);
            if (s->weight == s->fadeTarget) s->fadeSpeed = 0.0f;
            if (s->weight <= 0.0f && s->fadeTarget <= 0.0f) s->enabled = false;
        }
    }
    Apply();
    // A finished clip stops after showing its last pose; a queued one takes over.
    for (auto& s : states_)
        if (s->enabled && Finished(*s)) s->enabled = false, s->weight = 0.0f, anyFinished = true;
    if (anyFinished && !isPlaying())
        for (auto& s : states_)
            if (s->queued) {
                Play(s->name);
                break;
            }
}

void Animation::Sample() { Apply(); }

void Animation::Apply() {
    Transform* root = transform();
    if (!root) return;
    float total = 0.0f;
    for (auto& s : states_)
        if (s->enabled && s->clip) total += s->weight;
    // With no weight at all the bones keep their last pose.
    if (total <= 0.0f) return;
    float cumulative = 0.0f;
    for (auto& s : states_) {
        if (!s->enabled || !s->clip || s->weight <= 0.0f) continue;
        const AnimationClip& c = *s->clip;
        // The share is measured against the weights met so far: 0.6 then 0.2 gives shares of 1 and
        // 0.2 / 0.8 = 0.25, so the weights need not add up to 1.
        cumulative += s->weight;
        float t = s->time;
        switch (ModeOf(*s)) {
            // fmod keeps the sign of the time: -0.25 in a clip of 1 s stays -0.25 and is lifted to
            // 0.75.
            case WrapMode::Loop: t = std::fmod(t, c.length); if (t < 0) t += c.length; break;
            case WrapMode::PingPong: {
                // Folds the way back: with a length of 2, time 3 gives cycle 3 and samples at 4 -
                // 3 = 1.
                float cycle = std::fmod(std::fabs(t), 2.0f * c.length);
                t = cycle > c.length ? 2.0f * c.length - cycle : cycle;
                break;
            }
            default: t = std::clamp(t, 0.0f, c.length); break;
        }
        // Running weighted average: the first state sets the pose, later ones pull by their share.
        float f = s->weight / cumulative;
        for (const BoneTrack& tr : c.tracks) {
            // An empty path means the object itself. Tracks whose bone is not found are skipped
            // and the others still play.
            Transform* bone = tr.path.empty() ? root : root->Find(tr.path);
            if (!bone) continue;
            Vector3 v;
            Quaternion q;
            // Blends by weight in state order: the first sets, later ones lerp towards theirs.
            if (c.SamplePosition(tr, t, v)) bone->set_localPosition(f >= 1.0f ? v : Vector3::Lerp(bone->localPosition(), v, f));
            if (c.SampleRotation(tr, t, q)) bone->set_localRotation(f >= 1.0f ? q : Nlerp(bone->localRotation(), q, f));
            if (c.SampleScale(tr, t, v)) bone->set_localScale(f >= 1.0f ? v : Vector3::Lerp(bone->localScale(), v, f));
        }
    }
}

}  // namespace platform
