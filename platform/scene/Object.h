#pragma once
// The root of everything the engine owns: scene objects and their components.
#include <cstddef>
#include <memory>
#include <new>
#include <string>

namespace platform {

// Shared by an object and every link to it; goes false when the object is destroyed.
struct ObjectLife {
    bool alive = true;
};

class Object {
public:
    Object();
    Object(const Object& other);  // a copy is a new object with its own identity
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Objects and components come from the scene's size-class store (see detail/SmallBlocks.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // Over-aligned types keep the global heap's aligned forms.
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
        ::operator delete(p, size, align);
    }

    int GetInstanceID() const { return instanceId_; }
    // True until the engine has destroyed the object (a deferred destruction counts at the end of the frame).
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<ObjectLife>& Life() const { return life_; }

    virtual const std::string& name() const = 0;
    virtual void set_name(const std::string& name) = 0;

    // Destroys at the end of the frame (or after `delay` seconds of game time).
    static void Destroy(Object* object, float delay = 0.0f);
    // Destroys now; links read empty at once.
    static void DestroyImmediate(Object* object);
    // Keeps a root scene object (and its tree) across scene loads.
    static void KeepAcrossLoads(Object* object);

    // Engine use: links to the object read empty from now on.
    void MarkDead() { life_->alive = false; }

private:
    friend class Engine;
    std::shared_ptr<ObjectLife> life_;
    int instanceId_;
    bool destroyQueued_ = false;  // in the end-of-frame destroy queue
};

}  // namespace platform
