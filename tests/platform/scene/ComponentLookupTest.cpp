// Component look-ups by type: each object's own components, found through any base class or a
// second base, the same every time they are asked for, whatever classes were looked at before.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "tests/TestSupport.h"

using namespace platform;
using testing_support::EngineTest;

namespace {

class Steering : public GameBehaviour {
public:
    int wheels = 4;
};
class Siren : public GameBehaviour {};
// A second base ahead of the component part, so the component and its tagged part are at
// different addresses in the object.
class Tagged {
public:
    virtual ~Tagged() = default;
    int tag = 7;
};
class TaggedSiren : public Tagged, public Siren {};
class SportSteering final : public Steering {};
// Many classes of one family: more than any table of kept answers holds, and sure to share places in it.
template <int N>
class Numbered : public GameBehaviour {
public:
    int number = N;
};
constexpr int kFamily = 160;

class ComponentLookupTest : public EngineTest {};

template <int... N>
void AddFamily(GameObject* go, std::vector<GameBehaviour*>& added, std::integer_sequence<int, N...>) {
    (added.push_back(go->AddComponent<Numbered<N>>()), ...);
}
template <int... N>
void CheckFamily(GameObject* go, const std::vector<GameBehaviour*>& added, std::integer_sequence<int, N...>) {
    auto check = [&](auto* found, int n) {
        ASSERT_EQ(static_cast<GameBehaviour*>(found), added[static_cast<size_t>(n)]) << n;
        EXPECT_EQ(found->number, n);
    };
    (check(go->template GetComponent<Numbered<N>>(), N), ...);
}

TEST_F(ComponentLookupTest, EachObjectGivesItsOwnComponentThroughEveryBase) {
    GameObject* plain = GameObject::Create("Plain");
    Steering* steering = plain->AddComponent<Steering>();
    Siren* siren = plain->AddComponent<Siren>();
    GameObject* tagged = GameObject::Create("Tagged");
    TaggedSiren* taggedSiren = tagged->AddComponent<TaggedSiren>();
    SportSteering* sport = tagged->AddComponent<SportSteering>();
    // Asked twice in turns, so a kept answer for one class is never given for another.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(plain->GetComponent<Steering>(), steering);
        EXPECT_EQ(plain->GetComponent<Siren>(), siren);
        EXPECT_EQ(plain->GetComponent<Tagged>(), nullptr);
        EXPECT_EQ(plain->GetComponent<SportSteering>(), nullptr);
        EXPECT_EQ(tagged->GetComponent<Siren>(), static_cast<Siren*>(taggedSiren));
        Tagged* asTagged = tagged->GetComponent<Tagged>();
        ASSERT_EQ(asTagged, static_cast<Tagged*>(taggedSiren));
        EXPECT_EQ(asTagged->tag, 7);
        EXPECT_EQ(tagged->GetComponent<Steering>(), static_cast<Steering*>(sport));
        EXPECT_EQ(tagged->GetComponent<Steering>()->wheels, 4);
        EXPECT_EQ(tagged->GetComponent<SportSteering>(), sport);
    }
    // Every component of the asked type, each at its own place.
    std::vector<GameBehaviour*> behaviours;
    tagged->GetComponents(behaviours);
    ASSERT_EQ(behaviours.size(), 2u);
    EXPECT_EQ(behaviours[0], static_cast<GameBehaviour*>(taggedSiren));
    EXPECT_EQ(behaviours[1], static_cast<GameBehaviour*>(sport));
    // A destroyed component is gone from the look-ups at once; its class still answers for others.
    Object::DestroyImmediate(siren);
    EXPECT_EQ(plain->GetComponent<Siren>(), nullptr);
    EXPECT_EQ(tagged->GetComponent<Siren>(), static_cast<Siren*>(taggedSiren));
}

TEST_F(ComponentLookupTest, EveryClassOfAManyClassedObjectIsFoundAsItself) {
    GameObject* many = GameObject::Create("Many");
    GameObject* few = GameObject::Create("Few");
    std::vector<GameBehaviour*> added, none;
    AddFamily(many, added, std::make_integer_sequence<int, kFamily>());
    Steering* steering = few->AddComponent<Steering>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CheckFamily(many, added, std::make_integer_sequence<int, kFamily>());
        // Each class of the family looked at before answers "not a steering" for its own objects.
        EXPECT_EQ(many->GetComponent<Steering>(), nullptr);
        EXPECT_EQ(few->GetComponent<Steering>(), steering);
        EXPECT_EQ(few->GetComponent<Numbered<kFamily - 1>>(), nullptr);
    }
}

}  // namespace
