/*
 * Fixes the range of two sliders on waking, then copies one faction's standing onto them at each
 * enable or UpdateValues call.
 */
#include "frontend/CurrentRelationsView.h"

#include <cmath>

#include "npc/FactionsManager.h"

void CurrentRelationsView::Setup() {
    const float low = m_ClampInverted ? 0.0f : Game::Factions::PlayerRelations::HostileRelationsTreshold;
    const float high = m_ClampInverted ? MaxStars : Game::Factions::PlayerRelations::FriendlyRelationsTreshold;
    for (platform::Slider* s : {RelationSlider.get(), RelationSubSlider.get()}) {
        if (!s) continue;
        s->set_minValue(low);
        s->set_maxValue(high);
    }
}

void CurrentRelationsView::UpdateValues() {
    Game::Factions::FactionsManager* factions = Game::Factions::FactionsManager::InstanceOrNull();
    // Without a factions manager the standing reads as 0.
    const float r = factions ? factions->m_RelationManager.GetPlayerRelations(m_ObservedFaction).RelationValue : 0.0f;
    float main = r, sub = r;
    if (m_ClampInverted) {
        // Halving fits a standing of up to 10 onto five stars: -7 gives 3.5 on the sub bar and 3
        // on the main.
        sub = std::fabs(r * 0.5f);
        main = std::floor(sub);
    }
    if (platform::Slider* s = RelationSubSlider.get()) s->set_value(sub);
    if (platform::Slider* s = RelationSlider.get()) s->set_value(main);
}
