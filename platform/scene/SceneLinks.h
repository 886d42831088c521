#pragma once
// Links in scene and template files. A member held as Ref<T> is written as
//   null                          no link
//   {"object": 7}                 the object or component carrying "id": 7 in the same file
//                                 (for a component type, the first such component of that object)
//   {"template": "MoneyPickup"}   a template by name (Templates/MoneyPickup.json)
// Include this header wherever a component describes a Ref<T> member.
#include <string>
#include <type_traits>

#include "platform/core/Serializer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace platform {

// What a link names while a file is read or written; outside one, links read and write as null.
class SceneLinkContext {
public:
    virtual ~SceneLinkContext() = default;
    // The object a link value names; null with `problem` set when it names nothing.
    virtual Object* Resolve(const json::Value& link, std::string& problem) = 0;
    // The link value naming `target`; null with `problem` set when the file cannot name it.
    virtual json::Value Name(json::Document& doc, const Object* target, std::string& problem) = 0;

    static SceneLinkContext* Current();
    // Installs a context for the scope of a read or write.
    class Scope {
    public:
        explicit Scope(SceneLinkContext* context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SceneLinkContext* previous_;
    };
};

namespace json::detail {

bool WriteObjectLink(Writer& w, const Object* target, Value& out);
// The linked object (null for a null link); false with an error noted when the link is broken.
bool ReadObjectLink(Reader& r, const Value& in, Object*& out);

template <class T>
T* LinkAs(Object* o) {
    if (!o) return nullptr;
    if (T* t = dynamic_cast<T*>(o)) return t;
    // A link to an object stands for its component of the wanted kind, and the reverse.
    if constexpr (std::is_base_of_v<Component, T>) {
        if (auto* go = dynamic_cast<GameObject*>(o)) return go->GetComponent<T>();
    } else if constexpr (std::is_same_v<T, GameObject>) {
        if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
    } else {
        if (auto* go = dynamic_cast<GameObject*>(o)) return go->GetComponent<T>();
    }
    return nullptr;
}

template <class T>
struct RefOps {
    static bool Write(Writer& w, const TypeInfo&, const void* p, Value& out) {
        return WriteObjectLink(w, static_cast<const Ref<T>*>(p)->object(), out);
    }
    static bool Read(Reader& r, const TypeInfo&, const Value& in, void* p) {
        Object* o = nullptr;
        if (!ReadObjectLink(r, in, o)) return false;
        T* t = LinkAs<T>(o);
        if (o && !t) {
            r.Error("The linked " + o->name() + " has nothing of the linked kind");
            return false;
        }
        *static_cast<Ref<T>*>(p) = t;
        return true;
    }
};

}  // namespace json::detail

namespace json {
template <class T>
struct Traits<Ref<T>> {
    static TypeInfo& Make() {
        TypeInfo& t = detail::Builtin("Platform.Link", typeid(Ref<T>), TypeKind::Struct);
        detail::ValueHooks<Ref<T>>(t);
        t.write = &detail::RefOps<T>::Write;
        t.read = &detail::RefOps<T>::Read;
        return t;
    }
};
}  // namespace json

}  // namespace platform
