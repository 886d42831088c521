/*
 * Runs timed routines on top of C++ coroutines. Engine::Start puts a routine's frame into a shared
 * RoutineState and runs it up to its first wait. Each co_await goes through an await_transform,
 * which writes into the promise what is being waited for. ResumeRoutines is then called with a
 * phase, asks Ready about the innermost frame of each record and lets Advance resume those whose
 * wait is over. Stopping sets the finished flag, and the frames are destroyed only when none of
 * them is executing.
 */
#include "platform/scene/Routine.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/RecycledBlocks.h"
#include "platform/scene/RoutineState.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Scene.h"

namespace platform {

bool RoutineHandle::running() const {
    auto s = state_.lock();
    return s && !s->finished;
}

namespace {
// Stamps the wait with the current frame and fixed step, so that Ready can insist on a later one.
// A wait set in frame 10 for the next frame is not over until frameCount reaches 11, even if the
// phase is run again in frame 10.
void Mark(Routine::promise_type& p, WaitKind k) {
    auto& t = Engine::Instance().time;
    p.kind = k;
    p.setFrame = t.frameCount;
    p.setFixedStep = t.fixedStepCount;
}
}  // namespace

using P = Routine::promise_type;

void* P::operator new(std::size_t bytes) { return RecycledBlocks::Take(bytes); }
void P::operator delete(void* frame, std::size_t bytes) noexcept { RecycledBlocks::Give(frame, bytes); }

std::suspend_always P::await_transform(std::nullptr_t) {
    Mark(*this, WaitKind::NextFrame);
    return {};
}
std::suspend_always P::await_transform(WaitForSeconds w) {
    Mark(*this, WaitKind::Seconds);
    // The deadline is fixed when the wait begins: 2 seconds awaited at time 5.0 give 7.0.
    until = Engine::Instance().time.time + w.seconds;
    return {};
}
std::suspend_always P::await_transform(WaitForSecondsRealtime w) {
    Mark(*this, WaitKind::Realtime);
    until = Engine::Instance().time.realtime + w.seconds;
    return {};
}
std::suspend_always P::await_transform(WaitForFixedUpdate) {
    Mark(*this, WaitKind::FixedUpdate);
    return {};
}
std::suspend_always P::await_transform(WaitForEndOfFrame) {
    Mark(*this, WaitKind::EndOfFrame);
    return {};
}
std::suspend_always P::await_transform(WaitUntil w) {
    Mark(*this, WaitKind::Until);
    predicate = std::move(w.predicate);
    return {};
}
std::suspend_always P::await_transform(WaitWhile w) {
    Mark(*this, WaitKind::While);
    predicate = std::move(w.predicate);
    return {};
}
std::suspend_always P::await_transform(Routine&& nested) {
    Mark(*this, WaitKind::Child);
    // Takes the frame away from the temporary, which would otherwise destroy it too when the
    // co_await expression ends. Advance then moves the handle on to the stack, which owns it from
    // there.
    child = nested.release();
    return {};
}
std::suspend_always P::await_transform(AsyncOperation* op) {
    Mark(*this, WaitKind::Async);
    async = op;
    return {};
}
std::suspend_always P::await_transform(RoutineHandle c) {
    Mark(*this, WaitKind::Other);
    other = c.state();
    return {};
}

namespace {

// Resumes the top of the stack and keeps going through finished and newly nested routines.
void Advance(RoutineState& s) {
    // Destroying a frame while it executes is undefined behaviour, so this flag makes Stop and
    // StopAll leave the frames alone until resume has returned.
    s.running = true;
    while (!s.stack.empty() && !s.finished) {
        Routine::Handle h = s.stack.back();
        h.resume();
        auto& p = h.promise();
        if (h.done()) {
            if (p.error) {
                try {
                    std::rethrow_exception(p.error);
                } catch (const std::exception& e) {
                    Debug::LogError(e.what(), Debug::CurrentStackTrace(1));
                } catch (...) {
                    Debug::LogError("Unknown error in a routine", Debug::CurrentStackTrace(1));
                }
                // An error ends the whole routine, as it unwinds through its callers.
                s.DestroyFrames();
                break;
            }
            h.destroy();
            s.stack.pop_back();
            continue;  // the caller goes on at once
        }
        if (p.kind == WaitKind::Child) {
            Routine::Handle c = p.child;
            p.child = {};
            if (c) {
                // The nested frame goes on the stack even if the routine was stopped during
                // resume; the loop then ends, and DestroyFrames later frees it with the others.
                s.stack.push_back(c);
                continue;
            }
            // An empty nested routine has nothing to run, so the wait becomes one for the next
            // frame, using the stamp Mark already set.
            p.kind = WaitKind::NextFrame;
        }
        break;
    }
    s.running = false;
    if (s.stack.empty()) s.finished = true;
}

bool Ready(const Routine::promise_type& p, WaitKind phase, const Engine::TimeState& t) {
    switch (p.kind) {
        case WaitKind::FixedUpdate:
            return phase == WaitKind::FixedUpdate && t.fixedStepCount > p.setFixedStep;
        case WaitKind::EndOfFrame:
            // No frame test is needed: ResumeRoutines looks at a record once per call, so a
            // routine that waits for this again has to wait for the next call.
            return phase == WaitKind::EndOfFrame;
        case WaitKind::NextFrame:
            return phase == WaitKind::NextFrame && t.frameCount > p.setFrame;
        case WaitKind::Seconds:
            // The small margin accepts a clock that rounding left a hair short of the deadline.
            // The frame test makes even a wait of 0 seconds last until a later frame.
            return phase == WaitKind::NextFrame && t.frameCount > p.setFrame && t.time + 1e-9 >= p.until;
        case WaitKind::Realtime:
            return phase == WaitKind::NextFrame && t.frameCount > p.setFrame && t.realtime + 1e-9 >= p.until;
        case WaitKind::Until:
            return phase == WaitKind::NextFrame && (!p.predicate || p.predicate());
        case WaitKind::While:
            return phase == WaitKind::NextFrame && (!p.predicate || !p.predicate());
        case WaitKind::Async:
            return phase == WaitKind::NextFrame && (!p.async || p.async->isDone());
        case WaitKind::Other: {
            auto o = p.other.lock();
            // A record that is gone counts as ended, so waiting on an empty or old handle doesn't
            // hang.
            return phase == WaitKind::NextFrame && (!o || o->finished);
        }
        default:
            return false;
    }
}

}  // namespace

namespace {

// The bytes a record takes with its shared counts: measured once on one made through an allocator
// of the same (empty) kind as the records' own, which gives the same layout.
std::size_t measuredRecordBytes = 0;
template <class T>
struct MeasuringAllocator : RecycledAllocator<T> {
    MeasuringAllocator() = default;
    template <class U>
    MeasuringAllocator(const MeasuringAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        measuredRecordBytes = n * sizeof(T);
        return RecycledAllocator<T>::allocate(n);
    }
};

}  // namespace

void RoutineState::MakeAhead(std::size_t routines) {
    // allocate_shared asks for one block holding both the record and its counts, so
    // sizeof(RoutineState) alone would name too small a size. The trial record is dropped at once.
    std::allocate_shared<RoutineState>(MeasuringAllocator<RoutineState>()).reset();
    const int n = static_cast<int>(routines);
    RecycledBlocks::MakeAhead(measuredRecordBytes, n);
    RecycledBlocks::MakeAhead(sizeof(Routine::Handle), n);
}

RoutineHandle Engine::Start(GameBehaviour* owner, Routine routine) {
    if (!routine) return {};
    if (!owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Debug::LogError("RoutineHandle couldn't be started because the the game object '" + owner->name() +
                        "' is inactive!");
        return {};
    }
    auto state = std::allocate_shared<RoutineState>(RecycledAllocator<RoutineState>());
    owner->startedRoutines_ = true;
    state->owner = owner;
    state->ownerLife = owner->Life();
    state->stack.push_back(routine.release());
    // Listed before its first run, so that a StopAll made from inside the routine finds it. This
    // list also holds the record alive, as the returned handle is only a weak link.
    routines_.push_back(state);
    Advance(*state);
    return RoutineHandle(state);
}

void Engine::Stop(const RoutineHandle& c) {
    auto s = c.state().lock();
    if (!s || s->finished) return;
    s->finished = true;
    if (!s->running) s->DestroyFrames();
}

void Engine::StopAll(GameBehaviour* owner) {
    for (auto& s : routines_)
        if (s->owner == owner && !s->finished) {
            s->finished = true;
            if (!s->running) s->DestroyFrames();
        }
}

void Engine::ResumeRoutines(WaitKind phase) {
    // The size is taken once, so routines started during this pass are left for a later call.
    // Indexing is used because starting one may reallocate the vector.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<RoutineState> s = routines_[i];
        if (s->finished) {
            if (!s->running) s->DestroyFrames();
            continue;
        }
        // The life record is asked rather than the owner pointer, which may no longer point at an
        // object.
        if (!s->ownerLife->alive) {
            s->finished = true;
            s->DestroyFrames();
            continue;
        }
        if (s->running || s->stack.empty()) continue;
        if (!Ready(s->stack.back().promise(), phase, time)) continue;
        Advance(*s);
        // Covers both a routine that ran to its end and one that was stopped from inside its own
        // resume, whose frames could not be freed then.
        if (s->finished) s->DestroyFrames();
    }
}

}  // namespace platform
