#pragma once
// The player's standing with one faction on the game screen. Observing the police (the default),
// it reads as wanted stars: the main bar shows the whole stars, the sub bar the half star on the way.
#include "npc/Faction.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"

class CurrentRelationsView : public platform::GameBehaviour {
public:
    static constexpr float MaxStars = 5.0f;

    platform::Ref<platform::Slider> RelationSlider;
    platform::Ref<platform::Slider> RelationSubSlider;
    // Shows stars (0 to 5) rather than the signed standing (-10 to 10).
    bool m_ClampInverted = true;
    Faction m_ObservedFaction = Faction::Police;

    void Awake() override { Setup(); }
    void OnEnable() override { UpdateValues(); }

    void Setup();
    // Reads the standing once; a listener on the relations' change event calls it again.
    void UpdateValues();
};
