/*
 * Enabling a light adds it to the render system's registry; disabling removes it through its
 * stored slot.
 */
#include "platform/render/Light.h"

namespace platform {

void Light::Internal_Enable() { RenderSystem::Instance().lights.Add(this, slot_); }
void Light::Internal_Disable() {
    RenderSystem::Instance().lights.Remove(slot_, [](Light* l) -> RegistrySlot& { return l->slot_; });
}

}  // namespace platform
