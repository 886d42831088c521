/*
 * Animates scene and UI values over time and plays groups of such animations on one timeline. A
 * maker such as Tweens::Move stores a capture and an apply function in a shared TweenState and
 * registers it with TweenRunner. Each runner pass adds the frame's time to elapsed and hands it to
 * GotoLocal, which finds the loop and position, shapes it with Evaluate and calls apply. Tween and
 * Sequence are handles on that same state. Killing only marks a state; the runner drops marked
 * ones at the end of a pass.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace platform {
namespace {
constexpr float kPi = 3.14159265358979f;

// Four parabolas of equal steepness, each reaching 1 where the next begins. n is d squared, so the
// first hits 1 at t = 1 / 2.75. The added constants are the low points of the later arcs; changing
// one alone leaves a jump at a seam.
float OutBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Blinks: the base curve dips to zero `n` times on the way (full at both ends).
float Blink(float t, float amplitude) {
    // Rounded to a whole number of dips, at least one, so that the factor is back at 1 when t = 1.
    // With 1.70158, n is 2 and the zeros lie at t = 0.25 and 0.75.
    int n = std::max(1, static_cast<int>(std::lround(amplitude)));
    return 0.5f + 0.5f * std::cos(2.0f * kPi * static_cast<float>(n) * t);
}
}  // namespace

// Maps a share of one loop, 0 to 1, to an eased share. The Back cases may leave that range on the
// way, so callers must not expect a clamped result. `a` sets the overshoot for Back and the number
// of dips for Flash; the other cases ignore it.
float Evaluate(Ease e, float t, float a) {
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine: return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: { float u = 1.0f - t; return 1.0f - u * u * u; }
        case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * (1.0f - t) * (1.0f - t) * (1.0f - t);
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: { float u = 1.0f - t; return 1.0f - u * u * u * u; }
        case Ease::InOutQuart: { float u = 1.0f - t; return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * u * u * u * u; }
        // The formula alone gives 2^-10, about 0.001, at t = 0, so the end point is set by hand,
        // as in the other Expo cases.
        case Ease::InExpo: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * t - 10.0f) : 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
        // Stays below 0 until t = a / (a + 1), about 0.63 with a = 1.70158: the pull back before
        // the move.
        case Ease::InBack: return t * t * ((a + 1.0f) * t - a);
        case Ease::OutBack: { float u = t - 1.0f; return u * u * ((a + 1.0f) * u + a) + 1.0f; }
        case Ease::InOutBack: {
            float s = a * 1.525f;
            if (t < 0.5f) { float u = 2.0f * t; return 0.5f * u * u * ((s + 1.0f) * u - s); }
            float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
        }
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t)) : 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
        case Ease::Flash: return t * Blink(t, a);
        case Ease::InFlash: return t * t * Blink(t, a);
        // InFlash turned round: square and blink are both taken at 1 - t, so t = 0 gives 1 - 1 * 1
        // = 0.
        case Ease::OutFlash: return 1.0f - (1.0f - t) * (1.0f - t) * Blink(1.0f - t, a);
        case Ease::InOutFlash:
            return t < 0.5f ? 0.5f * Evaluate(Ease::InFlash, 2.0f * t, a) : 0.5f + 0.5f * Evaluate(Ease::OutFlash, 2.0f * t - 1.0f, a);
    }
    // Reached for a value with no case above, which then runs linear.
    return t;
}

namespace detail {

// Shared by the handles, the runner and the items of a parent sequence. Both killed and inSequence
// make the runner let go of it, and neither is ever cleared here.
struct TweenState {
    float duration = 0.0f, delay = 0.0f;
    Ease ease = Ease::OutQuad;
    float amplitude = 1.70158f;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    Ref<Object> target;
    bool hasTarget = false;
    std::function<void()> capture;        // takes the starting value
    std::function<void(float)> apply;     // sets the value at an eased share
    std::function<void()> onStart, onUpdate, onComplete;
    float elapsed = 0.0f;
    bool started = false, paused = false, killed = false, inSequence = false;

    // Sequence parts: tweens or callbacks placed on a timeline.
    struct Item {
        float at = 0.0f;
        std::shared_ptr<TweenState> tween;
        std::function<void()> callback;
        // Cleared by RewindItems, so that a restarted loop runs the callback again.
        bool fired = false;
    };
    std::vector<Item> items;
    // Start of the latest appended tween, reused by Join. lastAppendEnd holds the end of a
    // trailing interval, which has no item of its own.
    float lastAppendAt = 0.0f;
    bool isSequence = false;

    float LoopLength() const { return isSequence ? SequenceLength() : duration; }
    // Worked out anew on each call, so changing a child's delay or loops after Append changes this
    // length, but not the start times already given to later items.
    float SequenceLength() const {
        float end = 0.0f;
        for (const Item& i : items) end = std::max(end, i.at + (i.tween ? i.tween->FullLength() : 0.0f));
        return std::max(end, lastAppendEnd);
    }
    // The delay counts once: delay 0.5, duration 2 and 3 loops give 6.5. An endless tween counts
    // as one loop, which keeps the length of a sequence holding it finite.
    float FullLength() const {
        int l = loops < 0 ? 1 : std::max(loops, 1);
        return delay + LoopLength() * static_cast<float>(l);
    }
    // hasTarget tells a tween made without a target from one whose target no longer exists.
    bool TargetGone() const { return hasTarget && !target.get(); }

    // Shows the state at `local` seconds from this tween's own start (its delay included).
    void GotoLocal(float local) {
        if (local < delay) return;
        if (!started) {
            // The starting value is read here, after the delay and only once, so later loops
            // replay from the same value. It is read before onStart, so a change made there does
            // not move the start.
            started = true;
            if (capture) capture();
            if (onStart) Engine::Guard("tween start", onStart);
        }
        float pos = local - delay;
        float len = LoopLength();
        int loop = 0;
        float within;
        // Avoids dividing by zero: a tween without length shows the end of its last loop at once.
        if (len <= 0.0f) {
            within = 1.0f;
            loop = std::max(loops, 1) - 1;
        } else {
            loop = static_cast<int>(std::floor(pos / len));
            // Holds the far end of the last loop. With len 2 and 3 loops, pos 6 gives loop 3,
            // which becomes loop 2 with within 1; otherwise the tween would stop on the first
            // value of a fourth loop.
            if (loops >= 0 && loop >= std::max(loops, 1)) {
                loop = std::max(loops, 1) - 1;
                within = 1.0f;
            } else {
                within = (pos - static_cast<float>(loop) * len) / len;
            }
        }
        // Odd loops run backwards, so a Yoyo tween of two loops ends at raw 0, its starting value.
        bool back = loopType == LoopType::Yoyo && (loop % 2) == 1;
        if (isSequence) {
            float t = (back ? 1.0f - within : within) * len;
            // Must come before the items are placed, or their callbacks would still count as
            // fired. Yoyo does not rewind, so there a callback runs once however many loops
            // follow.
            if (loop > lastLoop && loopType == LoopType::Restart) RewindItems();
            lastLoop = loop;
            for (Item& i : items) {
                if (i.tween) {
                    // The child applies its own delay and loops to this time. Its elapsed, paused
                    // and unscaled are not consulted; the sequence's clock decides.
                    if (t >= i.at) i.tween->GotoLocal(t - i.at);
                } else if (!i.fired && t >= i.at) {
                    // Set before the call, so a callback that completes this sequence through Kill
                    // is not run a second time.
                    i.fired = true;
                    if (i.callback) Engine::Guard("sequence callback", i.callback);
                }
            }
            return;
        }
        float raw = back ? 1.0f - within : within;
        if (apply) apply(Evaluate(ease, raw, amplitude));
    }
    void RewindItems() {
        for (Item& i : items) {
            i.fired = false;
            // Passing exactly the delay gives pos 0, the beginning of the first loop. started
            // stays true, so capture and onStart are not run again.
            if (i.tween && i.tween->started) i.tween->GotoLocal(i.tween->delay);
        }
    }
    bool Finished() const { return loops >= 0 && elapsed >= FullLength(); }
    float lastAppendEnd = 0.0f;
    int lastLoop = 0;
};

}  // namespace detail

using detail::TweenState;

namespace {

// Advances the tweens that stand on their own and shares ownership of them, so a tween plays on
// even when its handle is thrown away.
class TweenRunner final : public EngineSystem {
public:
    std::vector<std::shared_ptr<TweenState>> active, added;
    bool ticking = false;

    static TweenRunner& Get() {
        static TweenRunner* r = [] {
            auto* t = new TweenRunner();
            Engine::Instance().AddSystem(t);
            return t;
        }();
        return *r;
    }
    // A tween made inside a callback waits in `added`, so it first advances in the next pass, not
    // partway through this one.
    void Add(const std::shared_ptr<TweenState>& s) { (ticking ? added : active).push_back(s); }
    void OnAfterUpdate() override {
        ticking = true;
        float dt = Time::deltaTime(), udt = Time::unscaledDeltaTime();
        for (size_t i = 0; i < active.size(); ++i) {
            // The copy keeps the state alive through its callbacks, even if one of them leads to
            // the list being cleared.
            std::shared_ptr<TweenState> s = active[i];
            if (s->killed || s->inSequence) continue;
            // Tested before paused, so a paused tween is dropped too when its target is gone.
            // onComplete does not run.
            if (s->TargetGone()) {
                s->killed = true;
                continue;
            }
            if (s->paused) continue;
            s->elapsed += s->unscaled ? udt : dt;
            // Capped so that the last step lands exactly on the end: length 1 and elapsed 1.02
            // give 1. An endless tween has no cap.
            float at = s->loops >= 0 ? std::min(s->elapsed, s->FullLength()) : s->elapsed;
            Engine::Guard("tween", [&] { s->GotoLocal(at); });
            if (s->onUpdate && s->started) Engine::Guard("tween update", s->onUpdate);
            // A tween killed by its own callback gets no onComplete. killed is set first, so
            // IsActive is already false inside onComplete and a Kill from there does nothing.
            if (!s->killed && s->Finished()) {
                s->killed = true;
                if (s->onComplete) Engine::Guard("tween complete", s->onComplete);
            }
        }
        ticking = false;
        // Removal waits until the index loop above is done.
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [](const std::shared_ptr<TweenState>& s) { return s->killed || s->inSequence; }),
                     active.end());
        active.insert(active.end(), added.begin(), added.end());
        added.clear();
    }
    void OnReset() override {
        active.clear();
        added.clear();
    }
};

// The tween is registered at once and needs no Play. A negative duration becomes 0. With a null
// target it still runs its time and completes, while the makers' functions skip the empty Ref.
Tween Make(Object* target, float duration, std::function<void()> capture, std::function<void(float)> apply) {
    auto s = std::make_shared<TweenState>();
    s->duration = duration > 0.0f ? duration : 0.0f;
    if (target) {
        s->target = target;
        s->hasTarget = true;
    }
    s->capture = std::move(capture);
    s->apply = std::move(apply);
    TweenRunner::Get().Add(s);
    return Tween(s);
}

Vector3 LerpV(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

}  // namespace

// ---- handle ---------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease e, float amplitude) {
    if (s_) {
        s_->ease = e;
        s_->amplitude = amplitude;
    }
    return *this;
}
Tween& Tween::SetDelay(float d) {
    if (s_) s_->delay = d > 0.0f ? d : 0.0f;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (s_) {
        // 0 becomes one loop; any negative number becomes -1, endless.
        s_->loops = loops < 0 ? -1 : std::max(loops, 1);
        s_->loopType = type;
    }
    return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
    if (s_) s_->unscaled = unscaled;
    return *this;
}
Tween& Tween::SetTarget(Object* target) {
    if (s_) {
        // Decides whose end stops the tween and which object Tweens::Kill finds it by, not what is
        // animated: the apply function keeps its own Ref.
        s_->target = target;
        s_->hasTarget = target != nullptr;
    }
    return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
    if (s_) s_->onStart = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (s_) s_->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (s_) s_->onComplete = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!s_ || s_->killed) return;
    if (complete && !s_->TargetGone()) {
        // An endless tween completes at the end of its current loop.
        float end = s_->loops >= 0 ? s_->FullLength() : s_->delay + s_->LoopLength();
        s_->elapsed = end;
        // A tween still in its delay is started by this jump, so capture and onStart run before
        // onComplete.
        Engine::Guard("tween", [&] { s_->GotoLocal(end); });
        s_->killed = true;
        if (s_->onComplete) Engine::Guard("tween complete", s_->onComplete);
        return;
    }
    s_->killed = true;
}

void Tween::Pause() {
    if (s_) s_->paused = true;
}
void Tween::Play() {
    if (s_) s_->paused = false;
}
bool Tween::IsActive() const { return s_ && !s_->killed; }
bool Tween::IsPlaying() const { return IsActive() && !s_->paused; }
float Tween::Elapsed() const { return s_ ? s_->elapsed : 0.0f; }
// One loop without the delay, whereas Elapsed counts the delay and all loops.
float Tween::Duration() const { return s_ ? s_->LoopLength() : 0.0f; }

// ---- sequence ---------------------------------------------------------------------------------

namespace {
// Hands the tween over from the runner to the sequence: the runner skips it from now on, and the
// item keeps it alive. An empty handle or the sequence itself is ignored.
void Adopt(TweenState& seq, const Tween& t, float at) {
    if (!t.state() || t.state().get() == &seq) return;
    t.state()->inSequence = true;
    seq.items.push_back({at, t.state(), nullptr, false});
}
}  // namespace

Sequence& Sequence::Append(const Tween& t) {
    if (!s_) return *this;
    // Starts at the current end. Appending 1 s and then 2 s places them at 0 and 1, and a Join
    // after that also starts at 1.
    float at = s_->SequenceLength();
    s_->lastAppendAt = at;
    Adopt(*s_, t, at);
    return *this;
}
Sequence& Sequence::Join(const Tween& t) {
    if (s_) Adopt(*s_, t, s_->lastAppendAt);
    return *this;
}
Sequence& Sequence::Insert(float at, const Tween& t) {
    // Leaves lastAppendAt alone, so Join still follows the last Append, but a late insert moves
    // the end: 1 s inserted at 5 puts the next Append at 6.
    if (s_) Adopt(*s_, t, at > 0.0f ? at : 0.0f);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // Only moves the end: length 1 plus 0.5 puts the next Append at 1.5.
    if (s_) s_->lastAppendEnd = s_->SequenceLength() + (seconds > 0.0f ? seconds : 0.0f);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    // Takes no time itself. In a sequence of one loop the final step reaches exactly the full
    // length, so a callback at the very end still fires.
    if (s_) s_->items.push_back({s_->SequenceLength(), nullptr, std::move(fn), false});
    return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
    // A time past the current end lengthens the sequence; a negative one fires on the first step.
    if (s_) s_->items.push_back({at, nullptr, std::move(fn), false});
    return *this;
}

// ---- makers -----------------------------------------------------------------------------------

Tween Tweens::Scale(Transform* t, const Vector3& to, float duration) {
    // Both functions share this value: capture fills it when the tween starts and apply reads it
    // on each step. The other makers with a capture work the same way.
    auto from = std::make_shared<Vector3>();
    Ref<Transform> r(t);
    return Make(t, duration, [r, from] { if (r) *from = r->localScale(); },
                [r, from, to](float k) { if (r) r->set_localScale(LerpV(*from, to, k)); });
}

Tween Tweens::Move(Transform* t, const Vector3& to, float duration) {
    auto from = std::make_shared<Vector3>();
    Ref<Transform> r(t);
    return Make(t, duration, [r, from] { if (r) *from = r->position(); },
                [r, from, to](float k) { if (r) r->set_position(LerpV(*from, to, k)); });
}

Tween Tweens::MoveLocal(Transform* t, const Vector3& to, float duration) {
    auto from = std::make_shared<Vector3>();
    Ref<Transform> r(t);
    return Make(t, duration, [r, from] { if (r) *from = r->localPosition(); },
                [r, from, to](float k) { if (r) r->set_localPosition(LerpV(*from, to, k)); });
}

Tween Tweens::MoveAnchored(RectTransform* t, const Vector2& to, float duration) {
    auto from = std::make_shared<Vector2>();
    Ref<RectTransform> r(t);
    return Make(t, duration, [r, from] { if (r) *from = r->anchoredPosition(); },
                [r, from, to](float k) { if (r) r->set_anchoredPosition(*from + (to - *from) * k); });
}

Tween Tweens::Rotate(Transform* t, const Vector3& to, float duration) {
    auto from = std::make_shared<Vector3>();
    Ref<Transform> r(t);
    // Euler angles take the short way round per axis.
    return Make(t, duration, [r, from] { if (r) *from = r->eulerAngles(); },
                [r, from, to](float k) {
                    if (!r) return;
                    Vector3 d = to - *from;
                    // Brings each difference into -180 to 180: from 350 to 10 is -340, which
                    // becomes 20, so the turn ends at 370. A full turn of 360 becomes 0 and does
                    // not move.
                    for (int i = 0; i < 3; ++i) d[i] = std::remainder(d[i], 360.0f);
                    r->set_eulerAngles(*from + d * k);
                });
}

Tween Tweens::RotateLocal(Transform* t, const Vector3& to, float duration) {
    auto from = std::make_shared<Vector3>();
    Ref<Transform> r(t);
    return Make(t, duration, [r, from] { if (r) *from = r->localEulerAngles(); },
                [r, from, to](float k) {
                    if (!r) return;
                    Vector3 d = to - *from;
                    // From 0 to 270 becomes -90, so the turn ends at -90, the same angle.
                    for (int i = 0; i < 3; ++i) d[i] = std::remainder(d[i], 360.0f);
                    r->set_localEulerAngles(*from + d * k);
                });
}

Tween Tweens::Fade(CanvasGroup* g, float to, float duration) {
    auto from = std::make_shared<float>();
    Ref<CanvasGroup> r(g);
    return Make(g, duration, [r, from] { if (r) *from = r->alpha(); },
                [r, from, to](float k) { if (r) r->set_alpha(*from + (to - *from) * k); });
}

Tween Tweens::Fade(Graphic* g, float to, float duration) {
    auto from = std::make_shared<float>();
    Ref<Graphic> r(g);
    return Make(g, duration, [r, from] { if (r) *from = r->color().a; },
                [r, from, to](float k) {
                    if (!r) return;
                    // The colour is read afresh on each step and only alpha replaced, so another
                    // tween can change the rest meanwhile.
                    Color c = r->color();
                    c.a = *from + (to - *from) * k;
                    r->set_color(c);
                });
}

Tween Tweens::ColorTo(Graphic* g, const Color& to, float duration) {
    auto from = std::make_shared<Color>();
    Ref<Graphic> r(g);
    return Make(g, duration, [r, from] { if (r) *from = r->color(); },
                [r, from, to](float k) { if (r) r->set_color(Color::LerpUnclamped(*from, to, k)); });
}

Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> set) {
    // The start is given, so there is nothing to capture. Having no target, the tween is out of
    // reach of Tweens::Kill until SetTarget is called.
    return Make(nullptr, duration, nullptr, [from, to, set = std::move(set)](float k) { if (set) set(from + (to - from) * k); });
}

Tween Tweens::Value(const Vector3& from, const Vector3& to, float duration, std::function<void(const Vector3&)> set) {
    return Make(nullptr, duration, nullptr, [from, to, set = std::move(set)](float k) { if (set) set(LerpV(from, to, k)); });
}

Sequence Tweens::NewSequence() {
    auto s = std::make_shared<TweenState>();
    s->isSequence = true;
    s->ease = Ease::Linear;
    // An empty sequence has length 0 and finishes on its first pass, so it must be filled before
    // then.
    TweenRunner::Get().Add(s);
    return Sequence(s);
}

int Tweens::Kill(Object* target, bool complete) {
    int n = 0;
    auto& r = TweenRunner::Get();
    // Works on a copy because completing runs callbacks that may add tweens and change the lists.
    // Tweens made by those callbacks are not killed.
    std::vector<std::shared_ptr<TweenState>> all(r.active);
    all.insert(all.end(), r.added.begin(), r.added.end());
    for (auto& s : all)
        if (!s->killed && !s->inSequence && s->hasTarget && s->target.get() == target) {
            Tween(s).Kill(complete);
            ++n;
        }
    return n;
}

// Children of a sequence are neither killed nor counted one by one; they stop because their
// sequence does.
int Tweens::KillAll(bool complete) {
    int n = 0;
    auto& r = TweenRunner::Get();
    std::vector<std::shared_ptr<TweenState>> all(r.active);
    all.insert(all.end(), r.added.begin(), r.added.end());
    for (auto& s : all)
        if (!s->killed && !s->inSequence) {
            Tween(s).Kill(complete);
            ++n;
        }
    return n;
}

// Paused tweens count, a sequence counts as one, and killed tweens still waiting for removal are
// left out.
int Tweens::ActiveCount() {
    int n = 0;
    auto& r = TweenRunner::Get();
    for (auto* list : {&r.active, &r.added})
        for (auto& s : *list) n += !s->killed && !s->inSequence;
    return n;
}

}  // namespace platform
