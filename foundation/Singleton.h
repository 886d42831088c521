/*
 * Gives each type T one shared instance, claimed either by the first Instance() call or by the
 * component's own Awake(). Both paths write the same static reference under one lock, so whichever
 * comes first wins and a later copy removes itself. When the instance is destroyed, a flag makes
 * Instance() return null from then on, so callers must be ready for null during shutdown.
 */
#pragma once
// A self-creating scene singleton: found in the scene, else made from the resource template named
// after the type, else made fresh; it survives scene changes.
#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/core/TypeInfo.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Resources.h"

template <class T>
class Singleton : public platform::GameBehaviour {
public:
    static T* Instance() {
        if (applicationIsQuitting) return nullptr;
        // The lock is recursive because Awake() takes it too: if creating the component below runs
        // Awake() on this thread, a plain mutex would deadlock.
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (!_instance) {
            T* found = platform::FindObjectOfType<T>();
            if (!found) {
                std::string name = ShortName();
                platform::GameObject* go = nullptr;
                if (platform::GameObject* templ = platform::Resources::LoadTemplate(name)) {
                    go = platform::Instantiate(templ);
                    found = go ? go->GetComponent<T>() : nullptr;
                }
                // Reached both when there is no template and when the template's copy carries no
                // T.
                if (!found) {
                    go = platform::GameObject::Create();
                    found = go->AddComponent<T>();
                }
                go->set_name("(singleton) " + name);
            }
            _instance = found;
        }
        return _instance.get();
    }
    // Creates the instance when needed.
    static bool InstanceExists() { return Instance() != nullptr; }

    void Awake() override {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        // A second copy destroys its whole game object, not just this component, and leaves the
        // registered instance untouched.
        if (_instance && _instance.get() != this) {
            platform::Object::Destroy(gameObject());
            return;
        }
        _instance = static_cast<T*>(this);
        platform::Object::KeepAcrossLoads(gameObject());
    }

    void OnDestroy() override {
        StopAllRoutines();
        // Only the instance's end closes the door; a duplicate removing itself does not.
        if (!_instance || _instance.get() == this) applicationIsQuitting = true;
    }

protected:
    Singleton() = default;
    Singleton(const Singleton& other) : platform::GameBehaviour(other) {}

private:
    static std::string ShortName() {
        if (const platform::TypeInfo* info = platform::TypeRegistry::Find(typeid(T))) return info->Name();
        // Unregistered types: the demangled name's last part.
        int status = 0;
        char* raw = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string full = status == 0 && raw ? raw : typeid(T).name();
        // The demangler allocates this buffer with malloc and the caller must free it; the text
        // has already been copied into the string.
        std::free(raw);
        // For "A::B::Foo" the last separator is at 4, so the text from 6 on, "Foo", is returned.
        size_t cut = full.rfind("::");
        return cut == std::string::npos ? full : full.substr(cut + 2);
    }

    static inline platform::Ref<T> _instance;
    static inline std::recursive_mutex _lock;
    // Nothing sets this back to false, so it holds for the rest of the process.
    static inline bool applicationIsQuitting = false;
};
