#pragma once
// Per-NPC links and combat settings: the model's bones and colliders, its weapon set and temper.
#include <vector>

#include "npc/HumanoidBehaiviour.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

// The NPC's temper in combat; Coward NPCs are alarmed by every nearby attack.
enum class ActionType : int32_t { Coward = 0, Neutral = 1, Agressive = 2 };
platform::TypeInfo& DescribeType(platform::TypeTag<ActionType>);

class SpecificNPCLinks : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> Hips;
    platform::Ref<platform::GameObject> Head;
    platform::Ref<platform::GameObject> LeftHand;
    platform::Ref<platform::GameObject> RightHand;
    std::vector<platform::Ref<platform::Collider>> ModelColliders;
    // The weapon set template of this NPC (its weapons come with the combat AI).
    platform::Ref<platform::GameObject> UsingWeapons;
    ActionType SmartActionType = ActionType::Neutral;
    float SmartSprintTime = 2.0f;
};
