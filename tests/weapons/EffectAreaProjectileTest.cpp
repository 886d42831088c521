// The area projectile: where it lands it hits what it struck, blasts, and leaves a damage area that
// goes back to the pool after its duration and the delay.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/PoolManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "player/HitEntity.h"
#include "tests/weapons/BlastScene.h"
#include "weapons/EffectArea.h"
#include "weapons/EffectAreaProjectile.h"
#include "weapons/Explosion.h"

using namespace platform;

namespace {

// Shared by the bodies' layer and the area's mask, so that the bodies' colliders count as affected
// ones.
constexpr int kCharacter = 13;

// Prepares two templates that are wired together: the shell names the area as its
// AreaEffectPrefab, so one launch exercises the direct hit, the blast and the area in turn.
class EffectAreaProjectileTest : public weapons_test::BlastScene {
protected:
    void SetUp() override {
        BlastScene::SetUp();
        Physics::set_gravity(Vector3::zero());
        areaTemplate = GameObject::CreateTemplate("FirePatch");
        areaTemplate->AddComponent<SphereCollider>()->set_radius(3.0f);
        auto* area = areaTemplate->AddComponent<DamageOverTimeArea>();
        // With the shell's ReturnToPoolDelay of 1 this puts the area's return about 3 seconds
        // after the landing: 2 of effect, then 1 of waiting.
        area->EffectDuration = 2.0f;
        area->MinRadius = area->MaxRadius = 3.0f;
        area->AffectedLayers.value = 1 << kCharacter;
        shellTemplate = GameObject::CreateTemplate("Shell");
        shellTemplate->AddComponent<Rigidbody>()->set_useGravity(false);
        shellTemplate->AddComponent<SphereCollider>()->set_radius(0.2f);
        auto* shell = shellTemplate->AddComponent<EffectAreaProjectile>();
        shell->ExplosionPrefab = blastTemplate;
        shell->ExplosionDamage = 50.0f;
        shell->ExplosionRange = 2.0f;
        shell->ProjectileDamage = 30.0f;
        shell->AreaEffectPrefab = areaTemplate;
        shell->ReturnToPoolDelay = 1.0f;
    }
    // The handler keeps the raw pointer, so the vector must outlive the entity's last hit. Health
    // is set far above the damage dealt here, so a body does not die halfway and drop out of the
    // area.
    HitEntity* Body(const char* name, const Vector3& at, std::vector<float>* damages) {
        auto* go = GameObject::Create(name);
        go->set_layer(kCharacter);
        go->transform()->set_position(at);
        go->AddComponent<BoxCollider>()->set_size(Vector3(1, 2, 1));
        auto* e = go->AddComponent<HitEntity>();
        e->Initialization(true);
        e->Health.Setup(10000.0f, 10000.0f);
        e->DamageEvent.Add([damages](float d, HitEntity*) { damages->push_back(d); });
        return e;
    }
    // Counts the copies of a template that are out of the pool, which shows whether an area still
    // exists without holding a pointer to it.
    int InUse(GameObject* templ) { return pool->GetConfig(templ)->ItemsInUse(); }

    GameObject* areaTemplate = nullptr;
    GameObject* shellTemplate = nullptr;
};

}  // namespace

// The shell has a radius of 0.2 and the struck box's near face is at z = 5.5, so at speed 20 they
// meet after about 0.27 s. The checks then fall roughly 0.3, 1.5, 2.5 and 3.7 s into the area's
// life: burning, burning, waiting out the delay, returned.
TEST_F(EffectAreaProjectileTest, ItHitsWhatItStrikesBlastsAndLeavesAnAreaForItsDurationAndTheDelay) {
    std::vector<float> struck, beside;
    Body("Struck", Vector3(0, 0, 6), &struck);
    // Its near face is at x = 2, clear of the shell's path but within the area's radius of 3.
    Body("Beside", Vector3(2.5f, 0, 6), &beside);
    auto* shell = pool->GetFromPool<EffectAreaProjectile>(shellTemplate->GetComponent<EffectAreaProjectile>(), Vector3::zero(),
                                                          Quaternion::identity());
    shell->GetComponent<Rigidbody>()->AddForce(Vector3(0, 0, 20), ForceMode::VelocityChange);
    // The direct hit is still expected to be ProjectileDamage's 30, so the -1 arguments must leave
    // the template's value in force.
    shell->Init(nullptr, -1.0f, -1.0f, DamageType::Explosion, 0.0f);
    Run(0.6f);
    ASSERT_FALSE(struck.empty());
    EXPECT_FLOAT_EQ(struck.front(), 30.0f) << "the direct hit comes first";
    EXPECT_FALSE(shell->gameObject()->activeSelf()) << "the shell went back at once";
    ASSERT_EQ(InUse(areaTemplate), 1) << "an area lies where it landed";
    // Taken once the impact is over, so that hits counted later come from the area and not from
    // the blast.
    const size_t afterImpact = beside.size();
    Run(1.2f);
    EXPECT_GT(beside.size(), afterImpact) << "the area burns what stands in it";
    Run(1.0f);
    EXPECT_EQ(InUse(areaTemplate), 1) << "kept for the delay after its effect";
    Run(1.2f);
    EXPECT_EQ(InUse(areaTemplate), 0);
}
