/*
 * Builds scene objects and handles their components, active state, messages and lookup, along with
 * the tables of tags and layer names. New objects are registered with the engine; a component
 * added later goes through AttachComponent or, for a transform kind, AdoptTransform. When the
 * active flag or the place in the tree changes, the effective state before and after is compared,
 * and the engine is told only if it flipped. Messages find their operation by name through each
 * component's type information.
 */
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/core/Log.h"
#include "platform/math/LayerMask.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameBehaviour.h"

namespace platform {

namespace {
// Declared ahead of its definition below because the default tag needs it. Objects keep pointers
// to the set's elements, which stay valid as tags are added, since a std::set never moves its
// nodes; erasing a tag would leave those pointers dangling.
std::set<std::string, std::less<>>& TagSet();
const std::string* UntaggedTag() {
    static const std::string* untagged = &*TagSet().find("Untagged");
    return untagged;
}
}  // namespace

// Makes the plain transform first, so it takes slot 0 of components_ and transform_ is set once
// the constructor returns. Its clone_ is set by hand because it doesn't pass through AddComponent.
GameObject::GameObject(std::string name, bool isTemplate)
    : name_(std::move(name)), tag_(UntaggedTag()), isTemplate_(isTemplate) {
    AddKind(kGameObject);
    components_.reserve(2);  // the transform and, nearly always, one more
    auto* t = new Transform();
    transform_ = t;
    t->gameObject_ = this;
    components_.emplace_back(t);
    t->clone_ = [](const Component& src) -> Component* { return new Transform(static_cast<const Transform&>(src)); };
}

// The body runs before the components_ member is destroyed, so the object and all its components
// are marked dead before the first of them is freed.
GameObject::~GameObject() {
    MarkDead();
    for (auto& c : components_) c->MarkDead();
}

GameObject* GameObject::Create(const std::string& name) {
    auto* go = new GameObject(name, false);
    Engine::Instance().Register(go);
    return go;
}

GameObject* GameObject::CreateTemplate(const std::string& name) {
    auto* go = new GameObject(name, true);
    Engine::Instance().Register(go);
    return go;
}

// An undefined tag is logged and the old one stays. Otherwise only a pointer to the set's own
// string is kept.
void GameObject::set_tag(const std::string& t) {
    auto it = TagSet().find(t);
    if (it == TagSet().end()) {
        Debug::LogError("Tag: " + t + " is not defined.");
        return;
    }
    tag_ = &*it;
}

bool GameObject::activeInHierarchy() const {
    if (isTemplate_ || destroyed_) return false;
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value || destroyed_) return;
    // The state is taken on both sides of the flag change because ancestors count too. Under a
    // switched-off parent both was and now are false, so the flag changes but the engine isn't
    // called.
    bool was = activeInHierarchy();
    activeSelf_ = value;
    bool now = activeInHierarchy();
    // Starting or stopping components may destroy this object, so keep is tested before transform_
    // is used again.
    Ref<GameObject> keep(this);
    if (!was && now)
        Engine::Instance().Activate(this);
    else if (was && !now)
        Engine::Instance().Deactivate(this);
    if (keep && !destroyed_) transform_->Internal_AfterActiveChange();
}

void GameObject::FollowActiveInTree(bool wasActive) {
    if (destroyed_ || activeInHierarchy() == wasActive) return;
    Ref<GameObject> keep(this);
    if (wasActive)
        Engine::Instance().Deactivate(this);
    else
        Engine::Instance().Activate(this);
    if (keep && !destroyed_) transform_->Internal_AfterActiveChange();
}

Scene GameObject::scene() const {
    const Transform* r = transform_->root();
    return Scene{r->gameObject()->sceneHandle_};
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.newObject) return nullptr;
    Object* made = type.newObject();
    auto* c = dynamic_cast<Component*>(made);
    auto* asTransform = dynamic_cast<Transform*>(c);
    // A transform comes with every object; a transform kind (a rect transform) may take the place
    // of a plain one, once. Other objects are no components.
    if (!c || (asTransform && (transform_->IsRectTransform() || !asTransform->IsRectTransform()))) {
        // Deletes through made, since c is null when the factory built something other than a
        // component. Asking for the very type the object's transform already has returns that
        // transform; any other refused request gives null.
        delete made;
        if (asTransform && TypeRegistry::OfObject(*transform_) == &type) return transform_;
        return nullptr;
    }
    if (type.copyObject)
        c->clone_ = [](const Component& src) -> Component* {
            const TypeInfo* t = TypeRegistry::OfObject(src);
            return t && t->copyObject ? dynamic_cast<Component*>(t->copyObject(src)) : nullptr;
        };
    if (asTransform)
        AdoptTransform(asTransform);
    else
        AttachComponent(c);
    return c;
}

// Ownership of t passes to components_, in the slot the old transform held, so component indices
// don't shift. The old one must stay alive until its pose, links and state have been read;
// c.reset(t) then frees it.
void GameObject::AdoptTransform(Transform* t) {
    Transform* old = transform_;
    t->gameObject_ = this;
    t->localPosition_ = old->localPosition_;
    t->localRotation_ = old->localRotation_;
    t->localScale_ = old->localScale_;
    t->ForgetWorldPose();
    t->parent_ = old->parent_;
    // It takes the plain transform's place among its siblings, index included (hit tests order by it).
    t->siblingIndex_ = old->siblingIndex_;
    if (t->parent_)
        for (Transform*& c : t->parent_->children_)
            if (c == old) c = t;
    t->children_ = std::move(old->children_);
    for (Transform* c : t->children_) c->parent_ = t;
    // It is woken and running as the plain one was, so it hears when the object stops.
    t->awoken_ = old->awoken_;
    t->running_ = old->running_;
    t->Touch();
    for (auto& c : components_)
        if (c.get() == old) {
            old->MarkDead();
            c.reset(t);
            break;
        }
    transform_ = t;
    t->Internal_AfterAdopted();
}

void GameObject::AttachComponent(Component* c) {
    c->gameObject_ = this;
    components_.emplace_back(c);
    NoteHearer(c);
    Engine::Instance().OnComponentAdded(c);
}

void GameObject::NoteHearer(const Component* c) {
    // Bits are only added here: a behaviour hearing TriggerEnter (bit 0, value 1) joined by one
    // hearing CollisionEnter (bit 3, value 8) gives 9. Taking one away needs RecountHearers, as
    // another behaviour may share the bit.
    if (c->IsKind(kGameBehaviour)) physicsHeard_ |= static_cast<const GameBehaviour*>(c)->physicsMessages();
}

void GameObject::RecountHearers() {
    physicsHeard_ = 0;
    for (const auto& c : components_)
        if (c) NoteHearer(c.get());
}

void GameObject::SendMessage(std::string_view operation, SendMessageOptions options) {
    bool received = false;
    // Goes by index and reads the size afresh each time, since an operation may add components and
    // make the vector reallocate. Those added meanwhile are reached in the same pass.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        const TypeInfo* info = TypeRegistry::OfObject(*c);
        const Operation* op = info ? info->FindOperation(operation) : nullptr;
        if (!op) continue;
        received = true;
        Ref<Component> keep(c);
        Engine::Guard("SendMessage", [&] { op->invoke(c); });
        if (!IsAlive()) return;
    }
    if (!received && options == SendMessageOptions::RequireReceiver)
        Debug::LogError("SendMessage " + std::string(operation) + " has no receiver!");
}

void GameObject::BroadcastMessage(std::string_view operation, SendMessageOptions options) {
    SendMessage(operation, SendMessageOptions::DontRequireReceiver);
    auto kids = transform_->children();
    for (Transform* t : kids) {
        if (!IsAlive()) return;
        t->gameObject()->BroadcastMessage(operation, SendMessageOptions::DontRequireReceiver);
    }
    (void)options;
}

void GameObject::SendMessageUpwards(std::string_view operation, SendMessageOptions options) {
    for (Transform* t = transform_; t; t = t->parent()) t->gameObject()->SendMessage(operation, SendMessageOptions::DontRequireReceiver);
    (void)options;
}

namespace {
bool Searchable(const GameObject* go) {
    return go->IsAlive() && !go->isTemplate() && go->activeInHierarchy() && go->scene().isLoaded();
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    bool path = name.find('/') != std::string_view::npos;
    for (GameObject* go : Engine::Instance().AllObjects()) {
        if (!go || !Searchable(go)) continue;
        if (!path) {
            if (go->name() == name) return go;
        } else if (!go->transform()->parent()) {
            // Only roots are tried for a path. For "/a/b" the leading slash is dropped once,
            // leaving "a/b" for the later roots too; "a" is matched against the root's name and
            // "b" is searched below it.
            auto slash = name.find('/');
            if (slash == 0) name.remove_prefix(1), slash = name.find('/');
            if (go->name() != name.substr(0, slash)) continue;
            // A root of the right name without an active match doesn't end the search, so another
            // of the same name can still supply it.
            if (Transform* t = go->transform()->Find(name.substr(slash + 1)); t && t->gameObject()->activeInHierarchy())
                return t->gameObject();
        }
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (GameObject* go : Engine::Instance().AllObjects())
        if (go && Searchable(go) && *go->tag_ == tag) return go;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : Engine::Instance().AllObjects())
        if (go && Searchable(go) && *go->tag_ == tag) out.push_back(go);
    return out;
}

// Tags and layers.
namespace {
std::set<std::string, std::less<>>& TagSet() {
    static std::set<std::string, std::less<>> tags = {"Untagged", "Respawn", "Finish", "EditorOnly",
                                                      "MainCamera", "Player", "GameController"};
    return tags;
}
std::map<int, std::string>& LayerMap() {
    static std::map<int, std::string> layers = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"},
                                                {4, "Water"}, {5, "UI"}};
    return layers;
}
}  // namespace

bool Tags::Exists(std::string_view tag) { return TagSet().count(tag) > 0; }
void Tags::Add(const std::string& tag) { TagSet().insert(tag); }

int LayerNames::NameToLayer(std::string_view name) {
    for (auto& [i, n] : LayerMap())
        if (n == name) return i;
    return -1;
}
std::string LayerNames::LayerToName(int layer) {
    auto it = LayerMap().find(layer);
    return it == LayerMap().end() ? std::string() : it->second;
}
// Numbers outside 0 to 31 are ignored, which keeps a named layer within the 32 bits of GetMask.
void LayerNames::SetName(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) LayerMap()[layer] = name;
}
// With the built-in names, "Default" and "UI" give 1 << 0 | 1 << 5, which is 33. If no name is
// known the mask is 0.
int LayerNames::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        if (l >= 0) mask |= 1 << l;
    }
    return mask;
}

int LayerMask::NameToLayer(std::string_view name) { return LayerNames::NameToLayer(name); }
std::string LayerMask::LayerToName(int layer) { return LayerNames::LayerToName(layer); }
int LayerMask::GetMask(std::initializer_list<std::string_view> names) { return LayerNames::GetMask(names); }

}  // namespace platform
