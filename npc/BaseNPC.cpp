#include "npc/BaseNPC.h"

#include "platform/core/Exception.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

void BaseControllerNPC::Init(BaseNPC* npc) {
    CurrentControlledNpc = npc;
    isInited = true;
}

void BaseControllerNPC::DeInit() {
    CurrentControlledNpc = nullptr;
    isInited = false;
}

const char* BaseNPC::ControllerTypeName(NPCControllerType type) {
    switch (type) {
        case NPCControllerType::None: return "None";
        case NPCControllerType::Simple: return "Simple";
        case NPCControllerType::Smart: return "Smart";
        case NPCControllerType::Pedestrian: return "Pedestrian";
    }
    return "";
}

void BaseNPC::Init() {
    ChangeController(QuietControllerType);
    toCheckSectorTimer = ToCheckSectorTime;
}

void BaseNPC::DeInit() { DetachController(); }

void BaseNPC::DetachController() {
    if (BaseControllerNPC* current = currentNpcController.get()) {
        current->DeInit();
        PoolManager::Instance()->ReturnToPool(current->gameObject());
    }
    currentNpcController = nullptr;
    currentControllerType = NPCControllerType::None;
}

void BaseNPC::ChangeController(NPCControllerType type) {
    BaseControllerNPC* ignored = nullptr;
    ChangeController(type, ignored);
}

void BaseNPC::ChangeController(NPCControllerType type, BaseControllerNPC*& controller) {
    if (type != currentControllerType) {
        DetachController();
        BaseControllerNPC* prefab = nullptr;
        for (const NPCControllerLink& link : Controllers)
            if (link.ControllerType == type) {
                prefab = link.Controller.get();
                break;
            }
        if (!prefab)
            throw platform::Exception(std::string("Controller type '") + ControllerTypeName(type) + "' for NPC '" +
                                      gameObject()->name() + "' not assigned!");
        platform::Transform* t = transform();
        platform::GameObject* copy = PoolManager::Instance()->GetFromPool(prefab->gameObject(), t->position(), t->rotation());
        copy->transform()->SetParent(t);
        BaseControllerNPC* attached = copy->GetComponent<BaseControllerNPC>();
        currentNpcController = attached;
        if (attached) attached->Init(this);
        currentControllerType = type;
    }
    controller = currentNpcController.get();
}
