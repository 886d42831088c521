// What play does to copies and kept lists after they are made takes no heap memory: counted with
// the benchmarks' allocation hook, which replaces operator new for this whole test program (so no
// other file of the program may include it).
#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Transform.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

class KeptRoomTest : public testing_support::EngineTest {};

// A rig-like template: a root with a hand that has fingers, and a bare tip.
GameObject* MakeRig() {
    GameObject* root = GameObject::CreateTemplate("Rig");
    GameObject* hand = GameObject::CreateTemplate("Hand");
    hand->transform()->SetParent(root->transform(), false);
    for (const char* finger : {"Thumb", "Index"}) GameObject::CreateTemplate(finger)->transform()->SetParent(hand->transform(), false);
    GameObject::CreateTemplate("Tip")->transform()->SetParent(root->transform(), false);
    return root;
}

TEST_F(KeptRoomTest, EveryPartOfACopyTakesAnAttachedChildWithoutHeap) {
    GameObject* copy = Instantiate(MakeRig());
    ASSERT_NE(copy, nullptr);
    std::vector<Transform*> parts{copy->transform()};
    for (const char* path : {"Hand", "Hand/Thumb", "Hand/Index", "Tip"}) {
        Transform* t = copy->transform()->Find(path);
        ASSERT_NE(t, nullptr) << path;
        parts.push_back(t);
    }
    std::vector<GameObject*> attached;
    for (size_t i = 0; i < parts.size(); ++i) attached.push_back(GameObject::Create("Weapon"));

    bench::AllocationCounter heap;
    for (size_t i = 0; i < parts.size(); ++i) attached[i]->transform()->SetParent(parts[i], false);
    heap.Pause();
    EXPECT_EQ(heap.Count(), 0);
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(attached[i]->transform()->parent(), parts[i]);
    EXPECT_EQ(copy->transform()->Find("Hand")->childCount(), 3);

    // Taken off and put back, as a pooled weapon is: the room is still there.
    for (GameObject* a : attached) a->transform()->SetParent(nullptr, false);
    bench::AllocationCounter again;
    for (size_t i = 0; i < parts.size(); ++i) attached[i]->transform()->SetParent(parts[i], false);
    again.Pause();
    EXPECT_EQ(again.Count(), 0);
}

}  // namespace
