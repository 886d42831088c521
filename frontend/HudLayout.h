#pragma once
// The gameplay HUD laid out for a 1920 x 1080 reference under the screen canvas: the health and
// stamina bars, the message log, the vehicle prompts and the take button, the danger warning, the combo meter, the wanted stars,
// the metro prompt, the cutscene cover, the station map panel and the death screen, switched by their own
// panel manager. The
// scene's death manager sits on the HUD root with its links to the screen. Under a template (the
// scene generator's interface) every part is a template, written into the scene with its links.
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"

class Player;

class HudLayout {
public:
    static constexpr const char* RootName = "Hud";
    static constexpr const char* HealthBarName = "HealthBar";
    static constexpr const char* StaminaBarName = "StaminaBar";
    static constexpr const char* DeathMessage = "Back on your feet";
    // Under the HUD panel: the vehicle prompts.
    static constexpr const char* GetInVehicleName = "GetInVehicle";
    static constexpr const char* GetOutVehicleName = "GetOutVehicle";
    static constexpr const char* GetInMetroName = "GetInMetro";
    // The robot's prompt, shown while the player's body is a transformer (F transforms it).
    static constexpr const char* TransformName = "Transformation";
    static constexpr const char* MetroTitle = "Click a station to choose it, click it again to ride there";
    // The kill-combo meter at the top right.
    static constexpr const char* ComboMeterName = "ComboMeter";
    // The take button the pick-ups show while the hero touches one.
    static constexpr const char* TakePickUpName = "TakePickUp";
    // The super kick's prompt, shown while a kick would land.
    static constexpr const char* SuperKickName = "SuperKick";
    // The wanted stars at the top right.
    static constexpr const char* WantedStarsName = "WantedStars";
    // The hero's arrow at the middle of the mini-map, turned by the map with his heading.
    static constexpr const char* MiniMapPlayerIconName = "MiniMapPlayerIcon";

    // Builds the HUD as the last child of `canvas` and answers its root. `player` (optional) shows its
    // health and stamina on the bars unless it names other displays; a later body takes the same
    // displays from it when it is set up.
    static platform::RectTransform* Build(platform::Transform* canvas, ::Player* player = nullptr);
    // Hands the built HUD to the scene's services found among `roots`: the relations raise the wanted
    // stars' event when a standing changes; the mini-map turns the hero's arrow, placed at the middle
    // of the map's part of the screen.
    static void Link(const std::vector<platform::GameObject*>& roots);
};
