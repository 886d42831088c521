// Props that turn into bodies when hit hard and go back to their place when stashed.
#include <gtest/gtest.h>

#include "foundation/PseudoDynamicObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

// Fixture for props that start without a Rigidbody of the helper's making, so a body seen later
// comes from ReplaceOnDynamic or from a contact.
class PropTest : public testing_support::EngineTest {
protected:
    PseudoDynamicObject* Prop(const Vector3& at) {
        auto* go = GameObject::Create("bin");
        go->transform()->set_position(at);
        go->AddComponent<BoxCollider>();
        return go->AddComponent<PseudoDynamicObject>();
    }
};

TEST_F(PropTest, BecomesABodyOnceWithItsMassAndTakesTheImpulse) {
    PseudoDynamicObject* prop = Prop(Vector3(0, 10, 0));
    prop->ReplaceOnDynamic(Vector3(500, 0, 0), Vector3::zero());
    Rigidbody* rb = prop->OwnRigidbody();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass(), 100.0f);
    // The second call must reuse the existing body, yet its impulse still counts: two pushes of
    // 500 on a mass of 100 give 1000 / 100 = 10 along x.
    prop->ReplaceOnDynamic(Vector3(500, 0, 0), Vector3::zero());
    EXPECT_EQ(prop->gameObject()->GetComponents<Rigidbody>().size(), 1u);
    Frame();
    EXPECT_NEAR(rb->velocity().x, 10.0f, 0.1f);
}

TEST_F(PropTest, SpeedIsCappedWhileTheCapRuns) {
    PseudoDynamicObject* prop = Prop(Vector3(0, 100, 0));
    // Uncapped, this impulse would give 100000 / 100 = 1000, far above the limit of 75.
    prop->ReplaceOnDynamic(Vector3(100000, 0, 0), Vector3::zero());
    Frame();
    EXPECT_LE(prop->OwnRigidbody()->velocity().magnitude(), 75.01f);
}

TEST_F(PropTest, DeactivatedItReturnsStaticToItsPlace) {
    PseudoDynamicObject* prop = Prop(Vector3(3, 0, 4));
    // An upward speed of about 5000 / 100 = 50 carries the prop well off its place within 0.2 s,
    // so the return checked below is a real move.
    prop->ReplaceOnDynamic(Vector3(0, 5000, 0), Vector3::zero());
    Run(0.2f);
    ASSERT_NE(prop->transform()->position(), Vector3(3, 0, 4));
    prop->gameObject()->SetActive(false);
    EXPECT_FALSE(prop->IsDynamic());
    EXPECT_EQ(prop->gameObject()->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(prop->transform()->position(), Vector3(3, 0, 4));
}

TEST_F(PropTest, OnlyAHardEnoughContactMakesItABody) {
    // The same drop runs with a threshold far out of reach and with one a 500-mass crate easily
    // exceeds; stay < 10 merely tells the two passes apart.
    for (float stay : {1.0e9f, 1.0f}) {
        PseudoDynamicObject* prop = Prop(Vector3(0, 0, 0));
        prop->StayImpulse = stay;
        auto* ball = GameObject::Create("crate");
        ball->transform()->set_position(Vector3(0, 3, 0));
        ball->AddComponent<BoxCollider>();
        ball->AddComponent<Rigidbody>()->set_mass(500.0f);
        Run(1.0f);
        EXPECT_EQ(prop->IsDynamic(), stay < 10.0f) << stay;
        // Both objects go at once, so the next pass does not meet leftovers at the same spot.
        Object::DestroyImmediate(ball);
        Object::DestroyImmediate(prop->gameObject());
    }
}

}  // namespace
