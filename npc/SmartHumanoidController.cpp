#include "npc/SmartHumanoidController.h"

#include "platform/core/TypeInfo.h"

void SmartHumanoidController::Init(BaseNPC* npc) { BaseControllerNPC::Init(npc); }

void SmartHumanoidController::DeInit() {
    if (changeOnDummy) {
        BackToTargetSearching = 0.0f;
        changeOnDummy = false;
    }
    BaseControllerNPC::DeInit();
}

void SmartHumanoidController::InitBackToDummyLogic() {
    if (!IsInited() || changeOnDummy) return;
    changeOnDummy = true;
    ResetSearchTimer();
}
