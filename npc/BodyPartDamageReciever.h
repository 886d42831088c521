#pragma once
// The hit entity of one body part; the hits really go to the body's owner.
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"

class BodyPartDamageReciever : public HitEntity {
public:
    platform::Ref<HitEntity> RerouteEntity;
};
