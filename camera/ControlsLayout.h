#pragma once
// The on-screen control panels of the gameplay scene, laid out for a 1920 x 1080 reference screen (the
// canvas above scales them): the character on foot and in flight, car, motorbike, bicycle, tank,
// helicopter and mech. On a desktop they stay hidden until a finger touches the screen.
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

class ControlsLayout {
public:
    // Builds "Controls" (panel switchers and panels) under `game` and returns it.
    static platform::GameObject* Build(platform::Transform* game);
    // The gameplay interface: "UI" (the in-game screen, `UIGame`) with its canvas scaled from 1920 x 1080, "Game" holding the
    // controls, the crosshair and the ammunition count, and the HUD (bars, message log, death screen);
    // as templates for the scene generator, which writes it into the scene. `playerBody` (optional)
    // is the scene's player: its health, stamina and weapon controller are linked to the HUD.
    static platform::GameObject* BuildInterface(bool asTemplate, platform::GameObject* playerBody = nullptr);
};

// Shows the controls once touches are in use; a desktop without touches plays on keys and mouse.
class TouchControlsVisibility : public platform::GameBehaviour {
public:
    void Start() override;
    void Update() override;
    bool shown() const { return shown_; }

private:
    void Show(bool on);
    bool shown_ = true;
};
