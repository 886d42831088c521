#pragma once
// Rectangles for the interface builders. They lay out the same interface live and as templates for
// the scene generator: under a template a new rectangle is a template too, so nothing in it wakes.
#include <string>

#include "platform/math/Vector2.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Game::UI {

inline platform::RectTransform* NewRect(platform::Transform* parent, const std::string& name) {
    platform::GameObject* go = parent->gameObject()->isTemplate() ? platform::GameObject::CreateTemplate(name)
                                                                  : platform::GameObject::Create(name);
    auto* rt = go->AddComponent<platform::RectTransform>();
    rt->SetParent(parent, false);
    return rt;
}

// A rectangle anchored and pivoted at `anchor` of its parent, `pos` from it.
inline platform::RectTransform* PlaceRect(platform::Transform* parent, const std::string& name, platform::Vector2 anchor,
                                          platform::Vector2 pos, platform::Vector2 size) {
    platform::RectTransform* rt = NewRect(parent, name);
    rt->set_anchorMin(anchor);
    rt->set_anchorMax(anchor);
    rt->set_pivot(anchor);
    rt->set_sizeDelta(size);
    rt->set_anchoredPosition(pos);
    return rt;
}

}  // namespace Game::UI
