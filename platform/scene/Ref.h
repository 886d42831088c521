#pragma once
// Links that go empty: a Ref reads as null once its target is destroyed.
// Game code keeps links to scene objects and components only in this form.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/scene/Object.h"

namespace platform {

class RefBase;

namespace detail {
// While a tree is being copied, links copied inside it are collected so they can be pointed at the copies.
struct RefFixups {
    std::function<void(RefBase*)> collect;
};
extern thread_local RefFixups* g_refFixups;
}  // namespace detail

class RefBase {
public:
    Object* object() const { return life_ && life_->alive ? obj_ : nullptr; }
    // Points this link at another object of the same kind (used when copying trees).
    void Retarget(Object* o) { assign(o); }
    Object* rawObject() const { return obj_; }

protected:
    RefBase() = default;
    RefBase(const RefBase& o) : obj_(o.obj_), ptr_(o.ptr_), life_(o.life_), cast_(o.cast_) {
        if (detail::g_refFixups && obj_) detail::g_refFixups->collect(this);
    }
    RefBase& operator=(const RefBase& o) {
        obj_ = o.obj_;
        ptr_ = o.ptr_;
        life_ = o.life_;
        cast_ = o.cast_;
        return *this;
    }
    void assign(Object* o) {
        obj_ = o;
        ptr_ = o && cast_ ? cast_(o) : nullptr;
        life_ = ptr_ ? o->Life() : nullptr;
        if (!ptr_) obj_ = nullptr;
    }
    Object* obj_ = nullptr;
    void* ptr_ = nullptr;
    std::shared_ptr<ObjectLife> life_;
    void* (*cast_)(Object*) = nullptr;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() { cast_ = &Cast; }
    Ref(std::nullptr_t) { cast_ = &Cast; }
    Ref(T* target) {
        cast_ = &Cast;
        set(target);
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}
    Ref(const Ref& other) = default;
    Ref& operator=(const Ref& other) = default;
    Ref& operator=(T* target) {
        set(target);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        obj_ = nullptr;
        ptr_ = nullptr;
        life_.reset();
        return *this;
    }

    T* get() const { return life_ && life_->alive ? static_cast<T*>(ptr_) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    static void* Cast(Object* o) {
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<void*>(dynamic_cast<T*>(o));
        else
            return static_cast<void*>(dynamic_cast<T*>(o));
    }
    void set(T* target) {
        if (!target) {
            *this = nullptr;
            return;
        }
        Object* o;
        if constexpr (std::is_base_of_v<Object, T>)
            o = static_cast<Object*>(target);
        else
            o = dynamic_cast<Object*>(target);
        obj_ = o;
        ptr_ = static_cast<void*>(target);
        life_ = o ? o->Life() : nullptr;
        if (!o) obj_ = nullptr, ptr_ = nullptr;
    }
};

// True when a plain pointer names a live engine object.
inline bool IsAlive(const Object* o) { return o && o->IsAlive(); }

}  // namespace platform
