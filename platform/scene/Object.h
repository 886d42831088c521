#pragma once
// The root of everything the engine owns: scene objects and their components.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace platform {

// Shared by an object and every link to it; goes false when the object is destroyed. Made when the
// first link (or routine, delayed call) asks for it: most objects are never linked to.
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
    // (The unsized form: not every compiler declares sized deallocation by default.)
    static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept { ::operator delete(p, align); }

    int GetInstanceID() const { return instanceId_; }
    // True until the engine has destroyed the object (a deferred destruction counts at the end of the frame).
    bool IsAlive() const { return alive_; }
    const std::shared_ptr<ObjectLife>& Life() const {
        if (!life_) MakeLife();
        return life_;
    }

    virtual const std::string& name() const = 0;
    virtual void set_name(const std::string& name) = 0;

    // Destroys at the end of the frame (or after `delay` seconds of game time).
    static void Destroy(Object* object, float delay = 0.0f);
    // Destroys now; links read empty at once.
    static void DestroyImmediate(Object* object);
    // Keeps a root scene object (and its tree) across scene loads.
    static void KeepAcrossLoads(Object* object);

    // Engine use: links to the object read empty from now on.
    void MarkDead() {
        alive_ = false;
        if (life_) life_->alive = false;
    }

protected:
    // What the engine tells apart without a dynamic_cast on its hot paths.
    enum Kind : uint8_t { kGameObject = 1, kComponent = 2, kTransform = 4, kGameBehaviour = 8, kCollider = 16 };
    bool IsKind(Kind k) const { return (kind_ & k) != 0; }
    void AddKind(Kind k) { kind_ = static_cast<uint8_t>(kind_ | k); }

private:
    friend class Engine;
    void MakeLife() const;
    mutable std::shared_ptr<ObjectLife> life_;
    int instanceId_;
    bool alive_ = true;
    bool destroyQueued_ = false;  // in the end-of-frame destroy queue
    uint8_t kind_ = 0;
};

}  // namespace platform
