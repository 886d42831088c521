/*
 * Copies an object tree in stages whose order matters. CopyTree first clones the objects and their
 * components, noting each original with its copy, while links met on the way are collected. Links
 * into the copied tree are then turned to the copies, the root is placed and parented, and
 * components get their after-copy call. Activation comes last, so woken code sees a finished tree.
 */
#include "platform/scene/detail/EngineAccess.h"
#include "platform/scene/Instantiate.h"

#include <typeinfo>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/scene/GameBehaviour.h"

namespace platform {

// A linear search over the pairs; null for an object that wasn't copied, such as one outside the
// tree.
Object* InstantiateResult::CopyOf(const Object* original) const {
    for (auto& [o, c] : map)
        if (o == original) return c;
    return nullptr;
}

namespace {

struct Copier {
    // map answers lookups while links are retargeted; order keeps the pairs in copying order and
    // becomes the result's map.
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<const Object*, Object*>> order;
    std::vector<GameObject*> made;
    std::vector<Component*> components;

    void Note(const Object* o, Object* c) {
        map[o] = c;
        order.emplace_back(o, c);
    }
};

}  // namespace

// Builds the copy without running any life-cycle code; the engine wakes it afterwards.
class InstantiateAccess {
public:
    static GameObject* CopyTree(const GameObject* src, Transform* parent, Copier& cp) {
        GameObject* dst = GameObject::Create(src->name());
        dst->destroyed_ = true;  // not yet visible to the life cycle
        dst->tag_ = src->tag_;
        dst->layer_ = src->layer_;
        dst->activeSelf_ = src->activeSelf_;
        dst->isStatic = src->isStatic;
        cp.made.push_back(dst);
        cp.Note(src, dst);
        for (auto& c : src->components_) {
            if (c->destroyed_) continue;
            if (auto* t = dynamic_cast<Transform*>(c.get())) {
                // Create already gave the copy a plain transform, so that one is filled in, or
                // replaced when the source has another kind, instead of a second one being added.
                Transform* dt = dst->transform_;
                if (typeid(*t) != typeid(Transform) && t->clone_) {
                    // A transform kind copies itself whole (a rect transform's layout).
                    auto* nt = static_cast<Transform*>(t->clone_(*t));
                    nt->clone_ = t->clone_;
                    dst->AdoptTransform(nt);
                    dt = nt;
                }
                dt->localPosition_ = t->localPosition_;
                dt->localRotation_ = t->localRotation_;
                dt->localScale_ = t->localScale_;
                dt->ForgetWorldPose();
                cp.Note(t, dt);
                continue;
            }
            if (!c->clone_) {
                Debug::LogError("Instantiate: component of '" + src->name() + "' cannot be copied");
                continue;
            }
            Component* copy = c->clone_(*c);
            // Handed on so that the copy can be copied in turn.
            copy->clone_ = c->clone_;
            copy->gameObject_ = dst;
            dst->components_.emplace_back(copy);
            dst->NoteHearer(copy);
            cp.components.push_back(copy);
            cp.Note(c.get(), copy);
        }
        if (parent) {
            dst->transform_->parent_ = parent;
            parent->AddChild(dst->transform_);
        }
        for (Transform* child : src->transform_->children()) CopyTree(child->gameObject(), dst->transform_, cp);
        return dst;
    }
    static void AfterCopy(Component* c) { c->Internal_AfterCopy(); }
    static void Finish(Copier& cp) {
        for (GameObject* go : cp.made) go->destroyed_ = false;
    }
};

InstantiateResult InstantiateTree(const GameObject* original, Transform* parent, bool worldPositionStays,
                                  const Vector3* position, const Quaternion* rotation) {
    InstantiateResult result;
    if (!original || !original->IsAlive()) {
        Debug::LogError("The Object you want to instantiate is null.");
        return result;
    }
    Copier cp;
    std::vector<RefBase*> links;
    detail::RefFixups fix{[&links](RefBase* r) { links.push_back(r); }};
    detail::RefFixups* saved = detail::g_refFixups;
    // While fix is installed, the links reported to it gather in links. The pointer is global and
    // fix lives in this stack frame, so the saved value must be put back on both paths, the
    // throwing one included.
    detail::g_refFixups = &fix;
    GameObject* root;
    try {
        root = InstantiateAccess::CopyTree(original, nullptr, cp);
    } catch (...) {
        detail::g_refFixups = saved;
        throw;
    }
    detail::g_refFixups = saved;
    InstantiateAccess::Finish(cp);
    root->set_name(original->name() + "(Clone)");
    for (RefBase* r : links)
        if (auto it = cp.map.find(r->rawObject()); it != cp.map.end()) r->Retarget(it->second);

    Transform* rt = root->transform();
    if (position) rt->set_localPosition(*position);
    if (rotation) rt->set_localRotation(*rotation);
    // The pose was set while the root had no parent, so a given position is a world position, and
    // keeping the world pose here preserves it. Without one, the caller's choice holds.
    if (parent) rt->SetParent(parent, position ? true : worldPositionStays);
    for (Component* c : cp.components) Engine::Guard("copy", [c] { InstantiateAccess::AfterCopy(c); });
    result.root = root;
    result.map = std::move(cp.order);
    // Under a switched-off parent, or with its own flag off, the copy isn't activated here.
    if (root->activeInHierarchy()) EngineAccess::Activate(root);
    return result;
}

}  // namespace platform
