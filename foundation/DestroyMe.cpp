/*
 * Each Start schedules its object's destruction once, with the delay read at that moment.
 */
#include "foundation/DestroyMe.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

void DestroyMe::Start() { platform::Object::Destroy(gameObject(), static_cast<float>(DestroyTime)); }

void DestroyObject::Start() { platform::Object::Destroy(gameObject(), time); }
