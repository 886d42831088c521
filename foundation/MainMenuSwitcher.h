#pragma once
// The menu's sky, day or night at random when its scene starts.
#include "platform/render/Light.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

class MainMenuSwitcher : public platform::GameBehaviour {
public:
    platform::Ref<platform::Light> Sun;
    platform::Ref<platform::GameObject> Clouds;
    platform::Ref<platform::GameObject> Stars;

    void Start() override;
    // Set 1: sun and clouds, no stars; set 0: stars alone; any other index changes nothing.
    void Apply(int index);
};
