#include "npc/RagdollDamageReciever.h"

#include "npc/RagdollStatus.h"

void RagdollDamageReciever::OnHit(DamageType damageType, HitEntity* owner, float damage, const platform::Vector3& hitPos,
                                  const platform::Vector3& hitVector, float defenceReduction) {
    if (RdStatus) RdStatus->OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
}
