#include "app/RegisterTypes.h"
#include "npc/HumanoidRagdoll.h"
#include "platform/core/Log.h"
#include "platform/scene/Resources.h"
#include "npc/BaseNPC.h"
#include "npc/FactionsManager.h"
#include "npc/GameEvent.h"
#include "npc/HumanoidStatusNPC.h"
#include "npc/RagdollDamageReciever.h"
#include "npc/RagdollDrowning.h"
#include "npc/RagdollMark.h"
#include "npc/RagdollStatus.h"
#include "npc/SmartHumanoidController.h"
#include "player/Human.h"
#include "player/HitEntity.h"
#include "platform/core/Serializer.h"
#include "platform/scene/SceneLinks.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/SceneLinks.h"

void RegisterNpcTypes() {
    platform::Resources::RegisterTemplateMaker(HumanoidRagdoll::PlayerRagdollName, [] {
        std::string problem;
        platform::GameObject* t = HumanoidRagdoll::MakeTemplate(HumanoidRagdoll::HumanoidRig, HumanoidRagdoll::PlayerRagdollName, &problem);
        if (!t) platform::Debug::LogError(std::string(HumanoidRagdoll::PlayerRagdollName) + ": " + problem);
        return t;
    });
    platform::TypeBuilder<BaseControllerNPC>("BaseControllerNPC");
    platform::TypeBuilder<BaseNPC>("BaseNPC");
    platform::TypeBuilder<SmartHumanoidController>("SmartHumanoidController").Base<BaseControllerNPC>();
    platform::TypeOf<Faction>();
    platform::TypeOf<Relations>();
    platform::TypeBuilder<Game::Events::GameEvent>("Game.Events.GameEvent").Base<platform::GameBehaviour>();
    platform::TypeBuilder<Game::Events::GameEventListener>("Game.Events.GameEventListener")
        .Base<platform::GameBehaviour>()
        .Field("Event", &Game::Events::GameEventListener::Event)
        .Field("Response", &Game::Events::GameEventListener::Response);
    // The gameplay scene's relations service; its default tables are scene data.
    platform::TypeBuilder<Game::Factions::FactionsManager>("Game.Factions.FactionsManager")
        .Base<platform::GameBehaviour>()
        .Field("m_RelationManager", &Game::Factions::FactionsManager::m_RelationManager)
        .Field("m_RelationChangeEvent", &Game::Factions::FactionsManager::m_RelationChangeEvent);
    platform::TypeBuilder<RagdollWakeUper>("RagdollWakeUper")
        .Base<platform::GameBehaviour>()
        .Field("BlendTime", &RagdollWakeUper::BlendTime)
        .Field("RayLayerMask", &RagdollWakeUper::RayLayerMask)
        .Field("WakeUpAnimController", &RagdollWakeUper::WakeUpAnimController)
        .Field("WakeUpFromChestAnimLength", &RagdollWakeUper::WakeUpFromChestAnimLength)
        .Field("WakeUpFromBackAnimationLength", &RagdollWakeUper::WakeUpFromBackAnimationLength);
    platform::TypeBuilder<RagdollStatus>("RagdollStatus").Base<platform::GameBehaviour>();
    platform::TypeBuilder<HumanoidStatusNPC>("HumanoidStatusNPC")
        .Base<HitEntity>()
        .Field("Ragdollable", &HumanoidStatusNPC::Ragdollable)
        .Field("Ragdoll", &HumanoidStatusNPC::Ragdoll)
        .Field("RagdollDestroyTime", &HumanoidStatusNPC::RagdollDestroyTime)
        .Field("RagdollWakeUper", &HumanoidStatusNPC::RagdollWakeUper)
        .Field("IsTransformer", &HumanoidStatusNPC::IsTransformer);
    platform::TypeBuilder<RagdollDrowning>("RagdollDrowning").Base<platform::GameBehaviour>();
    platform::TypeBuilder<RagdollMark>("RagdollMark").Base<platform::GameBehaviour>();
    platform::TypeBuilder<RagdollDamageReciever>("RagdollDamageReciever")
        .Base<platform::GameBehaviour>()
        .Field("rootParent", &RagdollDamageReciever::rootParent)
        .Field("RdStatus", &RagdollDamageReciever::RdStatus);
}
