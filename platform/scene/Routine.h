#pragma once
// Timed routines as C++20 coroutines. A routine returns Routine and suspends with
//   co_await nullptr;                      // the next frame
//   co_await WaitForSeconds(2.0f);         // game seconds (frozen at time scale 0)
//   co_await WaitForSecondsRealtime(1.0f); // real seconds
//   co_await WaitForFixedUpdate();  co_await WaitForEndOfFrame();
//   co_await WaitUntil([&]{ return done; });  co_await WaitWhile(...);
//   co_await OtherRoutine();               // runs it to its end first
//   co_await asyncOperation;               // a scene load
// It is started on a behaviour with StartRoutine and ends when its object is deactivated or destroyed.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

class AsyncOperation;
struct RoutineState;

struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
};
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
};
struct WaitForFixedUpdate {};
struct WaitForEndOfFrame {};
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
};
struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
};

enum class WaitKind { Start, NextFrame, FixedUpdate, EndOfFrame, Seconds, Realtime, Until, While, Child, Async, Other };

class Routine;

// A started routine, as returned by StartRoutine; empty once the routine has ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool running() const;
    explicit operator bool() const { return running(); }
    const std::weak_ptr<RoutineState>& state() const { return state_; }

private:
    std::weak_ptr<RoutineState> state_;
};

class Routine {
public:
    struct promise_type {
        WaitKind kind = WaitKind::Start;
        double until = 0.0;
        long setFrame = 0;
        long setFixedStep = 0;
        std::function<bool()> predicate;
        std::coroutine_handle<promise_type> child;
        AsyncOperation* async = nullptr;
        std::weak_ptr<RoutineState> other;
        std::exception_ptr error;

        // Frames come from per-size lists, since routines are started and ended all through play.
        static void* operator new(std::size_t bytes);
        static void operator delete(void* frame, std::size_t bytes) noexcept;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(std::nullptr_t);
        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(WaitForFixedUpdate);
        std::suspend_always await_transform(WaitForEndOfFrame);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(WaitWhile w);
        std::suspend_always await_transform(Routine&& nested);
        std::suspend_always await_transform(AsyncOperation* op);
        std::suspend_always await_transform(RoutineHandle c);
        template <class T>
        std::suspend_always yield_value(T&& v) {
            return await_transform(std::forward<T>(v));
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

private:
    Handle h_;
};

}  // namespace platform
