#include "app/RegisterTypes.h"
#include "npc/BaseNPC.h"
#include "npc/SmartHumanoidController.h"
#include "platform/core/TypeInfo.h"

void RegisterNpcTypes() {
    platform::TypeBuilder<BaseControllerNPC>("BaseControllerNPC");
    platform::TypeBuilder<BaseNPC>("BaseNPC");
    platform::TypeBuilder<SmartHumanoidController>("SmartHumanoidController").Base<BaseControllerNPC>();
}
