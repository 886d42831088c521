#pragma once
// The NPC root: holds the pooled behaviour controller and swaps it by kind.
#include <string>
#include <vector>

#include "foundation/PoolManager.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class BaseNPC;

// A pooled behaviour object that drives one NPC at a time.
class BaseControllerNPC : public platform::GameBehaviour {
public:
    platform::Ref<BaseNPC> CurrentControlledNpc;

    bool IsInited() const { return isInited; }
    virtual void Init(BaseNPC* npc);
    virtual void DeInit();

private:
    bool isInited = false;
};

class BaseNPC : public platform::GameBehaviour, public IInitable {
public:
    enum class NPCControllerType { None = -1, Simple = 0, Smart = 1, Pedestrian = 2 };

    struct NPCControllerLink {
        NPCControllerType ControllerType = NPCControllerType::Simple;
        platform::Ref<BaseControllerNPC> Controller;  // the controller template
    };

    std::vector<NPCControllerLink> Controllers;
    NPCControllerType QuietControllerType = NPCControllerType::Simple;

    // Pool taking: attach the quiet controller.
    void Init() override;
    // Pool return: detach and pool the controller.
    void DeInit() override;

    void ChangeController(NPCControllerType type);
    // Gives the controller attached afterwards.
    virtual void ChangeController(NPCControllerType type, BaseControllerNPC*& controller);

    BaseControllerNPC* CurrentController() const { return currentNpcController.get(); }
    NPCControllerType CurrentControllerType() const { return currentControllerType; }

    static const char* ControllerTypeName(NPCControllerType type);

protected:
    NPCControllerType currentControllerType = NPCControllerType::None;
    platform::Ref<BaseControllerNPC> currentNpcController;
    float toCheckSectorTimer = 0.0f;

    static constexpr float ToCheckSectorTime = 1.0f;

private:
    void DetachController();
};
