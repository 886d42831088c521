/*
 * Places a pooled copy of the prefab at the marker and keeps hold of it until the pool takes it
 * back. Placement is tried only on enabling or through SetNewObject; nothing here watches the
 * clock in between. When the copy returns, the listener added at placement decides whether it was
 * killed or taken, and only then does the RespawnTime wait begin. lostControllTime carries that
 * wait to the next attempt.
 */
#include "foundation/ObjectRespawner.h"

#include <string>

#include "foundation/PoolManager.h"
#include "missions/CollectionPickUpsManager.h"
#include "missions/PickUp.h"
#include "missions/PickUpManager.h"
#include "npc/BaseNPC.h"
#include "npc/SmartHumanoidController.h"
#include "platform/core/Log.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/EntityManager.h"
#include "player/HitEntity.h"

using platform::GameObject;

namespace {
// Tells this respawner's return listener apart from others bound to the same object.
const char kReturnListenerTag = 0;

std::string NameOf(const platform::Object* o) { return platform::IsAlive(o) ? o->name() : std::string("null"); }
}  // namespace

void ObjectRespawner::OnEnable() { Respawn(); }

void ObjectRespawner::Respawn() {
    // One-time preparation, done on the first call only, so later calls do not destroy another
    // child.
    if (!awaked) {
        awaked = true;
        GameObject* prefab = ObjectPrefab.get();
        if (!prefab) return;
        // The designer's placeholder model goes once the real object can be placed.
        if (transform()->childCount() > 0) platform::Object::Destroy(transform()->GetChild(0)->gameObject());
        // A prefab with a CollectionPickup makes this a collection respawner, whatever type was
        // set before.
        if (prefab->GetComponent<Game::PickUps::CollectionPickup>()) {
            ObjectType = RespawnedObjectType::CollectionItem;
            if (DebugVal) platform::Debug::Log(std::string("isTaken = ") + (isTaken ? "True" : "False"));
        }
    }
    GameObject* prefab = ObjectPrefab.get();
    if (!prefab) return;

    // Places a copy only if none is still out, the wait is over and the collection item is not yet
    // taken. The wait starts at 0, so it does not hold up the first attempt.
    if (!controlledObject && platform::Time::time() >= lostControllTime &&
        !(ObjectType == RespawnedObjectType::CollectionItem && isTaken)) {
        platform::Transform* t = transform();
        GameObject* copy = PoolManager::Instance()->GetFromPool(prefab, t->position(), t->rotation());
        controlledObject = copy;
        // Both links are cleared first because only the one matching the type is filled below; the
        // return handler reads them.
        controlledEntity = nullptr;
        controlledPickUp = nullptr;
        if (ObjectType == RespawnedObjectType::Entity) {
            controlledEntity = copy->GetComponentInChildren<HitEntity>();
            if (BaseNPC* npc = copy->GetComponent<BaseNPC>()) {
                npc->QuietControllerType = BaseNPC::NPCControllerType::Simple;
                BaseControllerNPC* controller = nullptr;
                npc->ChangeController(
                    SpawnGuardNpc ? BaseNPC::NPCControllerType::Smart : BaseNPC::NPCControllerType::Simple, controller);
                // The cast gives null for any other controller and for none at all, so this part
                // runs only for a smart one.
                if (auto* smart = dynamic_cast<SmartHumanoidController*>(controller)) {
                    if (!SpawnGuardNpc) smart->InitBackToDummyLogic();
                    // Written in both cases, so a pooled copy does not keep the value from an
                    // earlier use.
                    smart->IsManiac = SpawnManiacNpc || SpawnGuardNpc;
                }
            }
        } else {
            controlledPickUp = copy->GetComponent<Game::PickUps::PickUp>();
        }
        // The listener may outlive this respawner, so it goes through a link and does nothing once
        // the respawner is gone.
        platform::Ref<ObjectRespawner> self(this);
        PoolManager::Instance()->AddBeforeReturnEvent(
            copy, PoolEventProcessor::PoolEvent::WithTarget(this, &kReturnListenerTag,
                                                            [self](GameObject* returned) {
                                                                if (ObjectRespawner* r = self.get())
                                                                    r->OnControlledObjectReturn(returned);
                                                            }));
    }

    // Also reached when an earlier copy is still out: that one is switched on again. The copy
    // becomes a sibling of the respawner, not its child.
    if (GameObject* placed = controlledObject.get()) {
        placed->transform()->SetParent(transform()->parent());
        placed->SetActive(true);
    }

    // Reported on every attempt, even when nothing was placed; the object passed is then null.
    if (ObjectType == RespawnedObjectType::CollectionItem)
        if (CollectionPickUpsManager* collections = CollectionPickUpsManager::Instance())
            collections->OnPickupCreate(this, controlledObject.get());

    if (DebugVal) {
        platform::Debug::Log("controlledObject = " + NameOf(controlledObject.get()));
        platform::Debug::Log("respawner = " + NameOf(gameObject()));
    }
}

// Only a killed entity or a taken pickup starts the wait; a copy merely returned leaves the time
// as it was. Lost at time 100 with RespawnTime 60, it is refused on enabling at 130 and placed
// from 160 on. The links are cleared last because the question above needs them.
void ObjectRespawner::OnControlledObjectReturn(GameObject*) {
    bool lost = ObjectType == RespawnedObjectType::Entity
                    ? EntityManager::Instance().EntityWasKilled(controlledEntity.get())
                    : PickUpManager::Instance()->PickupWasTaked(controlledPickUp.get());
    if (lost) lostControllTime = platform::Time::time() + RespawnTime;
    controlledObject = nullptr;
    controlledEntity = nullptr;
    controlledPickUp = nullptr;
}

void ControlableObjectRespawner::SetNewObject(GameObject* prefab, RespawnedObjectType type, bool instantReturn) {
    if (!prefab) return;
    // The old copy goes back while ObjectType still describes it, since the return handler picks
    // the manager to ask by that type.
    if (GameObject* placed = controlledObject.get(); placed && instantReturn) PoolManager::Instance()->ReturnToPool(placed);
    ObjectPrefab = prefab;
    if (type != RespawnedObjectType::None) ObjectType = type;
    // Puts the time in the past, also undoing a wait that the return may just have started: at
    // time 500 with RespawnTime 60 it becomes 380. A disabled respawner places the new prefab when
    // next enabled.
    lostControllTime = platform::Time::time() - 2.0f * RespawnTime;
    if (isActiveAndEnabled()) Respawn();
}
