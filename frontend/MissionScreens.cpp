#include "frontend/MissionScreens.h"

#include <string>

#include "frontend/InterfaceRects.h"
#include "missions/QwestTimerManager.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace Game::UI {
namespace {

RectTransform* Stretched(Transform* parent, const std::string& name) {
    RectTransform* rt = NewRect(parent, name);
    rt->set_anchorMin(Vector2(0.0f, 0.0f));
    rt->set_anchorMax(Vector2(1.0f, 1.0f));
    rt->set_sizeDelta(Vector2(0.0f, 0.0f));
    rt->set_anchoredPosition(Vector2(0.0f, 0.0f));
    return rt;
}

Text* Label(RectTransform* rt, int fontSize, TextAnchor alignment) {
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->raycastTarget = false;
    return t;
}

// The countdown under the pause button; the timer sits on the holder so hiding the text stops nothing.
void Countdown(RectTransform* root) {
    RectTransform* holder = PlaceRect(root, MissionScreens::TimerName, Vector2(0.5f, 1.0f), Vector2(0.0f, -120.0f), Vector2(320.0f, 90.0f));
    RectTransform* back = Stretched(holder, "TimerText");
    Text* text = Label(back, 72, TextAnchor::MiddleCenter);
    text->set_color(Color(1.0f, 0.85f, 0.3f, 1.0f));
    back->gameObject()->SetActive(false);
    // Woken only once it knows its text (a live build wakes components as they are added).
    holder->gameObject()->SetActive(false);
    holder->gameObject()->AddComponent<Game::GlobalComponent::Qwest::QwestTimerManager>()->TimerText = text;
    holder->gameObject()->SetActive(true);
}

}  // namespace

RectTransform* MissionScreens::Build(Transform* canvas, RectTransform* hud) {
    (void)hud;
    RectTransform* root = Stretched(canvas, RootName);
    Countdown(root);
    return root;
}

}  // namespace Game::UI
