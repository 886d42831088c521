#pragma once
// Callbacks with identity: two delegates are equal when they have the same target and operation,
// so "add unless already there" and "remove" work on events.
#include <cstddef>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace platform {

namespace detail {
// One sequence for every callable type, so two lambdas never share an identity.
inline long NextCallableId() {
    static long counter = 0;
    return ++counter;
}

template <class F>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};

// A copyable callable kept in place when it fits, so that the callbacks the game registers each
// time it takes a pooled object (a few links and a target, a member operation) cost no heap
// memory; std::function keeps only 16 bytes in place. Larger callables go to the heap.
template <class Sig>
class InlineCallable;

template <class R, class... Args>
class InlineCallable<R(Args...)> {
public:
    // Room for two links and a pointer (a link is 40 bytes).
    static constexpr std::size_t kInPlaceBytes = 88;

    InlineCallable() = default;
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InlineCallable>>>
    InlineCallable(F&& f) {
        using T = std::decay_t<F>;
        if constexpr (std::is_pointer_v<T> || std::is_member_pointer_v<T> || IsStdFunction<T>::value) {
            if (!f) return;
        }
        if constexpr (FitsInPlace<T>()) {
            ::new (static_cast<void*>(buffer_)) T(std::forward<F>(f));
            ops_ = &InPlaceOps<T>::ops;
        } else {
            T* held = new T(std::forward<F>(f));
            std::memcpy(buffer_, &held, sizeof(held));
            ops_ = &HeapOps<T>::ops;
        }
    }
    InlineCallable(const InlineCallable& o) : ops_(o.ops_) {
        if (ops_) ops_->copy(buffer_, o.buffer_);
    }
    InlineCallable(InlineCallable&& o) noexcept(false) : ops_(o.ops_) {
        if (!ops_) return;
        ops_->move(buffer_, o.buffer_);
        o.ops_ = nullptr;
    }
    InlineCallable& operator=(const InlineCallable& o) {
        if (this != &o) {
            InlineCallable copy(o);
            *this = std::move(copy);
        }
        return *this;
    }
    InlineCallable& operator=(InlineCallable&& o) {
        if (this == &o) return *this;
        Reset();
        if (o.ops_) {
            o.ops_->move(buffer_, o.buffer_);
            ops_ = o.ops_;
            o.ops_ = nullptr;
        }
        return *this;
    }
    ~InlineCallable() { Reset(); }

    R operator()(Args... args) const {
        if (!ops_) throw std::bad_function_call();
        return ops_->call(const_cast<unsigned char*>(buffer_), std::forward<Args>(args)...);
    }
    explicit operator bool() const { return ops_ != nullptr; }

private:
    struct Ops {
        R (*call)(void*, Args&&...);
        void (*copy)(void* to, const void* from);
        void (*move)(void* to, void* from);  // leaves `from` destroyed
        void (*destroy)(void*);
    };
    template <class T>
    static constexpr bool FitsInPlace() {
        return sizeof(T) <= kInPlaceBytes && alignof(T) <= alignof(std::max_align_t);
    }
    template <class T>
    struct InPlaceOps {
        static R Call(void* p, Args&&... args) { return (*static_cast<T*>(p))(std::forward<Args>(args)...); }
        static void Copy(void* to, const void* from) { ::new (to) T(*static_cast<const T*>(from)); }
        static void Move(void* to, void* from) {
            T* source = static_cast<T*>(from);
            ::new (to) T(std::move(*source));
            source->~T();
        }
        static void Destroy(void* p) { static_cast<T*>(p)->~T(); }
        static constexpr Ops ops{&Call, &Copy, &Move, &Destroy};
    };
    template <class T>
    struct HeapOps {
        static T* Held(const void* p) {
            T* held;
            std::memcpy(&held, p, sizeof(held));
            return held;
        }
        static R Call(void* p, Args&&... args) { return (*Held(p))(std::forward<Args>(args)...); }
        static void Copy(void* to, const void* from) {
            T* held = new T(*Held(from));
            std::memcpy(to, &held, sizeof(held));
        }
        static void Move(void* to, void* from) { std::memcpy(to, from, sizeof(T*)); }
        static void Destroy(void* p) { delete Held(p); }
        static constexpr Ops ops{&Call, &Copy, &Move, &Destroy};
    };
    void Reset() {
        if (ops_) ops_->destroy(buffer_);
        ops_ = nullptr;
    }

    alignas(std::max_align_t) unsigned char buffer_[kInPlaceBytes];
    const Ops* ops_ = nullptr;
};
}  // namespace detail

template <class Sig>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    // A free function: identity is the function's address.
    Delegate(R (*fn)(Args...)) : fn_(fn), target_(nullptr) {
        static_assert(sizeof(fn) <= sizeof(key_));
        std::memcpy(key_, &fn, sizeof(fn));
        keySize_ = sizeof(fn);
    }

    // A member operation bound to its target object.
    template <class T, class M>
    static Delegate Bind(T* target, M method) {
        Delegate d;
        d.fn_ = [target, method](Args... args) -> R { return (target->*method)(std::forward<Args>(args)...); };
        d.target_ = target;
        static_assert(sizeof(M) <= sizeof(key_), "member pointer too large");
        std::memcpy(d.key_, &method, sizeof(M));
        d.keySize_ = sizeof(M);
        return d;
    }

    // A lambda or other callable: equal only to copies of itself.
    template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, Args...> &&
                                                !std::is_same_v<std::decay_t<F>, Delegate> &&
                                                !std::is_pointer_v<std::decay_t<F>>>>
    Delegate(F&& f) : fn_(std::forward<F>(f)), target_(nullptr) {
        long id = detail::NextCallableId();
        std::memcpy(key_, &id, sizeof(id));
        keySize_ = sizeof(id) + 1;  // never equal to a function-pointer key
        key_[sizeof(id)] = 0x7f;
    }

    // A callable that is named by an explicit target (lambdas that stand for "target.Operation").
    template <class F>
    static Delegate WithTarget(const void* target, const void* tag, F&& f) {
        Delegate d;
        d.fn_ = std::forward<F>(f);
        d.target_ = target;
        std::memcpy(d.key_, &tag, sizeof(tag));
        d.keySize_ = sizeof(tag);
        return d;
    }

    R operator()(Args... args) const { return fn_(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    const void* Target() const { return target_; }

    bool operator==(const Delegate& o) const {
        if (!fn_ || !o.fn_) return !fn_ && !o.fn_;
        return target_ == o.target_ && keySize_ == o.keySize_ && std::memcmp(key_, o.key_, keySize_) == 0;
    }
    bool operator==(std::nullptr_t) const { return !fn_; }

private:
    detail::InlineCallable<R(Args...)> fn_;
    const void* target_ = nullptr;
    unsigned char key_[24] = {};
    unsigned keySize_ = 0;
};

// A multicast event. Listeners run in the order added. A raise calls the listeners present when
// it began: one removed during it still runs in it, one added during it runs from the next raise
// on (a raise nested inside a listener begins later, so it sees the add and not the removed one).
// Listeners live in a deque, so adding during a raise never moves the one that is running, and a
// raise allocates nothing. The deque is made at the first add: an event nobody listens to (most of
// those on a component added in play) takes no memory. Slots left by removed listeners stay at the
// end, empty, for the next ones added: a listener removed and added again (a person handing back to
// walking, hit again) takes no memory.
template <class... Args>
class Event {
public:
    using Handler = Delegate<void(Args...)>;

    void Add(Handler h) {
        if (!h) return;
        if (!slots_) slots_.emplace();
        if (used_ < slots_->size())
            (*slots_)[used_] = Slot{std::move(h), true, 0};
        else
            slots_->push_back(Slot{std::move(h), true, 0});
        ++used_;
    }
    // Makes the list ahead (as a pooled copy is made) with room for a few listeners, so the first
    // ones in play take no memory.
    void Prepare() {
        if (!slots_) slots_.emplace();
        while (slots_->size() < kPreparedRoom) slots_->push_back(Slot{Handler{}, false, 0});
    }
    // "Remove, then add": a listener is in the list once.
    void AddUnique(Handler h) {
        Remove(h);
        Add(std::move(h));
    }
    // The last matching listener goes.
    void Remove(const Handler& h) {
        if (!slots_) return;
        for (auto it = slots_->rbegin(); it != slots_->rend(); ++it)
            if (it->live && it->handler == h) {
                Retire(*it);
                break;
            }
        if (depth_ == 0) Compact();
    }
    bool Contains(const Handler& h) const {
        if (!slots_) return false;
        for (auto& s : *slots_)
            if (s.live && s.handler == h) return true;
        return false;
    }
    void Clear() {
        if (!slots_) return;
        for (auto& s : *slots_)
            if (s.live) Retire(s);
        if (depth_ == 0) Compact();
    }
    bool Empty() const { return Count() == 0; }
    size_t Count() const {
        size_t n = 0;
        if (slots_)
            for (auto& s : *slots_) n += s.live;
        return n;
    }
    explicit operator bool() const { return !Empty(); }

    // Raises the event. An exception from a listener passes to the caller.
    void Invoke(Args... args) {
        const unsigned long long raise = ++raises_;
        if (!slots_) return;
        ++depth_;
        struct Guard {
            Event* e;
            ~Guard() {
                if (--e->depth_ == 0) e->Compact();
            }
        } guard{this};
        std::deque<Slot>& slots = *slots_;
        const size_t n = used_;
        for (size_t i = 0; i < n; ++i) {
            Slot& s = slots[i];
            if (s.live || s.removedDuring >= raise) s.handler(args...);
        }
    }
    void operator()(Args... args) { Invoke(args...); }

    Event& operator+=(Handler h) {
        Add(std::move(h));
        return *this;
    }
    Event& operator-=(const Handler& h) {
        Remove(h);
        return *this;
    }

private:
    static constexpr size_t kPreparedRoom = 8;
    struct Slot {
        Handler handler;
        bool live;
        // Raises numbered up to this one had begun when the listener was removed: they still call it.
        unsigned long long removedDuring;
    };
    void Retire(Slot& s) {
        s.live = false;
        s.removedDuring = raises_;
        dirty_ = true;
    }
    // Live listeners close up in their order; the slots after them are emptied and kept.
    void Compact() {
        if (!dirty_) return;
        std::deque<Slot>& slots = *slots_;
        size_t w = 0;
        for (size_t r = 0; r < used_; ++r) {
            if (!slots[r].live) continue;
            if (w != r) slots[w] = std::move(slots[r]);
            ++w;
        }
        for (size_t i = w; i < used_; ++i) slots[i] = Slot{Handler{}, false, 0};
        used_ = w;
        dirty_ = false;
    }
    // Empty until the first add; once made it stays (with its storage) for the event's life. The
    // first `used_` slots are listeners, live or removed during a raise; the rest are empty.
    std::optional<std::deque<Slot>> slots_;
    size_t used_ = 0;
    unsigned long long raises_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

// Plain callbacks with no identity.
using Action = std::function<void()>;
template <class... A>
using ActionT = std::function<void(A...)>;

}  // namespace platform
