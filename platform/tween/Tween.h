#pragma once
// Tweens: values moved from where they are to a goal over time (scale, move, rotate, fade, colour,
// any value), with an ease, a delay, loops, callbacks and sequences.
//
// A tween starts after its delay and takes its starting value then, so tweens queued in a sequence
// start from where the ones before them ended. It runs on game time (frozen while the game is
// paused at time scale 0) unless set to unscaled time. Tweens advance once a frame after Update.
// A tween on a scene object ends silently when that object is destroyed. Killing a tween stops it
// without its completion callback unless asked to complete it; a finished tween calls its
// completion callback exactly once.
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

class CanvasGroup;
class Graphic;
class Object;
class RectTransform;
class Transform;

enum class Ease {
    Linear = 0,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    // Blinks on its way: `amplitude` (rounded, at least 1) blinks over the tween.
    Flash, InFlash, OutFlash, InOutFlash
};

enum class LoopType { Restart = 0, Yoyo = 1 };

// The eased share of the way at `t` in [0, 1]; `amplitude` is the overshoot of the back eases and the
// number of blinks of the flash eases.
float Evaluate(Ease ease, float t, float amplitude = 1.70158f);

namespace detail {
struct TweenState;
}

// A handle to a tween (or a sequence); copies refer to the same tween. An empty or finished handle
// does nothing.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenState> s) : s_(std::move(s)) {}

    Tween& SetEase(Ease ease, float amplitude = 1.70158f);
    Tween& SetDelay(float seconds);
    // -1 loops for ever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // True: real time, running through pauses.
    Tween& SetUpdate(bool unscaledTime);
    // Ends the tween silently when this object is destroyed.
    Tween& SetTarget(Object* target);
    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);

    // Ends now; with `complete` the value jumps to its goal and the completion callback runs.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();
    bool IsActive() const;
    bool IsPlaying() const;
    // Seconds run so far (delay included) and one loop's length.
    float Elapsed() const;
    float Duration() const;

    const std::shared_ptr<detail::TweenState>& state() const { return s_; }

protected:
    std::shared_ptr<detail::TweenState> s_;
};

// Tweens one after another (Append) or together (Join, Insert), with gaps and callbacks. The tweens
// put in a sequence run only as part of it.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::TweenState> s) : Tween(std::move(s)) {}
    Sequence& Append(const Tween& t);
    // Starts with the last appended one.
    Sequence& Join(const Tween& t);
    Sequence& Insert(float atTime, const Tween& t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atTime, std::function<void()> fn);
};

class Tweens {
public:
    static Tween Scale(Transform* t, const Vector3& to, float duration);
    static Tween Scale(Transform* t, float to, float duration) { return Scale(t, Vector3(to, to, to), duration); }
    static Tween Move(Transform* t, const Vector3& to, float duration);
    static Tween MoveLocal(Transform* t, const Vector3& to, float duration);
    static Tween MoveAnchored(RectTransform* t, const Vector2& to, float duration);
    static Tween Rotate(Transform* t, const Vector3& eulerTo, float duration);
    static Tween RotateLocal(Transform* t, const Vector3& eulerTo, float duration);
    static Tween Fade(CanvasGroup* g, float to, float duration);
    // The alpha of an image's or a text's colour.
    static Tween Fade(Graphic* g, float to, float duration);
    static Tween ColorTo(Graphic* g, const Color& to, float duration);
    static Tween Value(float from, float to, float duration, std::function<void(float)> set);
    static Tween Value(const Vector3& from, const Vector3& to, float duration, std::function<void(const Vector3&)> set);
    static Sequence NewSequence();

    // Tweens whose target is `target`; the count killed.
    static int Kill(Object* target, bool complete = false);
    static int KillAll(bool complete = false);
    // Tweens running now (sequences count once).
    static int ActiveCount();
};

}  // namespace platform
