/*
 * Checks that transforms give the right world placement through parenting, moving, copying and
 * component changes, and that watched transforms are reported when something above them changes.
 * Simple cases compare with hand-worked vectors within a tolerance. The tests of repeated reads
 * instead recompute the placement up the parent chain and demand equal floats. The table-driven
 * tests read or empty state first, apply one change, then look again, so a result left over from
 * before the change shows up as a failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/ui/RectTransform.h"
#include "tests/TestSupport.h"

using namespace platform;
using testing_support::EngineTest;

namespace {

// Compares each component on its own; the tolerance absorbs the rounding that turns and scales
// bring.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, ChildWorldPlacementComposesParent) {
    Transform* p = GameObject::Create("p")->transform();
    Transform* c = GameObject::Create("c")->transform();
    p->set_position(Vector3(10, 0, 0));
    p->set_rotation(Quaternion::Euler(0, 90, 0));
    p->set_localScale(Vector3(2, 2, 2));
    // False keeps the local values, so c is placed entirely by p from here on.
    c->SetParent(p, false);
    // Scale, then turn, then move: (0,0,1) becomes (0,0,2), then (2,0,0), then (12,0,0).
    c->set_localPosition(Vector3(0, 0, 1));
    // Left-handed, Y up: turning 90 degrees about Y sends forward to +X.
    ExpectNear(c->position(), Vector3(12, 0, 0));
    ExpectNear(c->forward(), Vector3(1, 0, 0));
    // The inverse takes the steps backwards: (12,0,0) less (10,0,0) is (2,0,0), turned back
    // (0,0,2), halved (0,0,1).
    ExpectNear(p->InverseTransformPoint(c->position()), Vector3(0, 0, 1));
    ExpectNear(c->lossyScale(), Vector3(2, 2, 2));
}

TEST_F(TransformTest, SetParentKeepsOrDropsWorldPlacement) {
    Transform* p = GameObject::Create("p")->transform();
    p->set_position(Vector3(5, 5, 5));
    for (bool stays : {true, false}) {
        Transform* c = GameObject::Create("c")->transform();
        c->set_position(Vector3(1, 2, 3));
        // When the placement is dropped, (1,2,3) is taken as local to p at (5,5,5), giving
        // (6,7,8).
        c->SetParent(p, stays);
        ExpectNear(c->position(), stays ? Vector3(1, 2, 3) : Vector3(6, 7, 8));
        // Letting go with the placement kept must not move c, whichever way it was attached.
        c->SetParent(nullptr, true);
        ExpectNear(c->position(), stays ? Vector3(1, 2, 3) : Vector3(6, 7, 8));
    }
}

TEST_F(TransformTest, SiblingOrderAndNeverUnderOwnChild) {
    Transform* p = GameObject::Create("p")->transform();
    Transform* a = GameObject::Create("a")->transform();
    Transform* b = GameObject::Create("b")->transform();
    a->SetParent(p);
    b->SetParent(p);
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    // Children are appended in the order they are attached, a at 0 and b at 1; this swaps them.
    b->SetAsFirstSibling();
    EXPECT_EQ(p->GetChild(0), b);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    // The call is refused as a whole: p stays a root and a stays its child.
    p->SetParent(a);  // would make a cycle
    EXPECT_EQ(p->parent(), nullptr);
    EXPECT_TRUE(a->IsChildOf(p));
}

TEST_F(TransformTest, LookAtTranslateRotate) {
    Transform* t = GameObject::Create("t")->transform();
    t->LookAt(Vector3(0, 0, -10));
    ExpectNear(t->forward(), Vector3(0, 0, -1));
    t->Translate(Vector3(0, 0, 2));  // along its own forward
    ExpectNear(t->position(), Vector3(0, 0, -2));
    // World space ignores the turn, so this adds to x directly although t faces -Z.
    t->Translate(Vector3(1, 0, 0), Space::World);
    ExpectNear(t->position(), Vector3(1, 0, -2));
    // Clears the heading left by LookAt, so the turn below starts from +Z.
    t->set_rotation(Quaternion::identity());
    t->Rotate(Vector3(0, 90, 0));
    ExpectNear(t->forward(), Vector3(1, 0, 0));
    // Swings the position about the origin as well: a quarter turn about Y sends (x, z) to (z,
    // -x), so (1,0,-2) becomes (-2,0,-1).
    t->RotateAround(Vector3::zero(), Vector3::up(), 90);
    ExpectNear(t->position(), Vector3(-2, 0, -1));
}

TEST_F(TransformTest, VersionChangesWithParentMoves) {
    Transform* p = GameObject::Create("p")->transform();
    Transform* c = GameObject::Create("c")->transform();
    c->SetParent(p);
    // Only inequality with this value is tested; the number itself carries no meaning here.
    unsigned v = c->version();
    p->set_position(Vector3(1, 0, 0));
    EXPECT_NE(c->version(), v);
}

// Each kind of change above a transform gives it a new version (systems re-sync their copies on
// it) and a world matrix that agrees with its position and direction.
TEST_F(TransformTest, WorldMatricesFollowEveryChangeAbove) {
    Transform* a = GameObject::Create("a")->transform();
    Transform* b = GameObject::Create("b")->transform();
    Transform* c = GameObject::Create("c")->transform();
    Transform* other = GameObject::Create("other")->transform();
    other->set_position(Vector3(0, 50, 0));
    b->SetParent(a, false);
    c->SetParent(b, false);
    b->set_localPosition(Vector3(0, 1, 0));
    c->set_localPosition(Vector3(0, 0, 1));
    // The cases run in order on one tree, each starting where the last one ended. Putting b back
    // under a moves c only because the case before took b to the other parent, and the final
    // detach needs b under a again. Reordering them can make the expected moves wrong.
    const struct {
        const char* change;
        bool moves;  // whether c's world place changes
        void (*apply)(Transform* a, Transform* b, Transform* other);
    } cases[] = {
        {"top moved", true, [](Transform* a, Transform*, Transform*) { a->set_position(Vector3(3, 0, 0)); }},
        {"top turned", true, [](Transform* a, Transform*, Transform*) { a->set_rotation(Quaternion::Euler(0, 90, 0)); }},
        {"top scaled", true, [](Transform* a, Transform*, Transform*) { a->set_localScale(Vector3(2, 2, 2)); }},
        {"middle moved", true, [](Transform*, Transform* b, Transform*) { b->set_localPosition(Vector3(0, 4, 0)); }},
        {"middle re-parented, placement kept", false, [](Transform*, Transform* b, Transform* o) { b->SetParent(o, true); }},
        {"middle re-parented, local values kept", true, [](Transform* a, Transform* b, Transform*) { b->SetParent(a, false); }},
        {"middle's parent let go of it", false, [](Transform* a, Transform*, Transform*) { a->DetachChildren(); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.change);
        // Read before the change, so that a matrix held over from this read would be caught by the
        // comparisons below.
        const Matrix4x4 before = c->localToWorldMatrix();
        const unsigned version = c->version();
        k.apply(a, b, other);
        const Matrix4x4 now = c->localToWorldMatrix();
        ExpectNear(now.GetPosition(), c->position());
        // Normalized because the scale of 2 on the top lengthens the vector, while forward() has
        // length one.
        ExpectNear(now.MultiplyVector(Vector3::forward()).normalized(), c->forward());
        // Required even where c stays in place, since its chain of parents has changed.
        EXPECT_NE(c->version(), version);
        EXPECT_EQ(before.GetPosition() != now.GetPosition(), k.moves);
    }
    // A copy made under a parent is placed under it.
    GameObject* copy = Instantiate(c->gameObject(), other, false);
    // c keeps its local (0,0,1) through all the cases, and the other parent is neither turned nor
    // scaled, so plain addition gives (0,50,1).
    ExpectNear(copy->transform()->localToWorldMatrix().GetPosition(), other->position() + Vector3(0, 0, 1));
}


// The world placement worked out anew from the local values up the chain, with the same sums.
Vector3 FreshPosition(const Transform* t) { return t->parent() ? t->parent()->TransformPoint(t->localPosition()) : t->localPosition(); }
// Multiplies from the transform upwards, each parent on the left: top * (middle * leaf). Float
// products round differently when grouped otherwise, so changing this order would break the exact
// comparisons even though the rotation is the same in theory.
Quaternion FreshRotation(const Transform* t) {
    Quaternion q = t->localRotation();
    for (const Transform* p = t->parent(); p; p = p->parent()) q = p->localRotation() * q;
    return q;
}
// Uses == with no tolerance, so a last-digit difference fails. Zero and negative zero still match,
// and NaN matches nothing.
void ExpectSameBits(const Vector3& a, const Vector3& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}
// Stricter than comparing rotations: q and -q turn things the same way but fail here.
void ExpectSameBits(const Quaternion& a, const Quaternion& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.w, b.w);
}

// A placement read once and read again after a change anywhere on the chain (or none) is what the
// chain gives now, to the bit; the objects' placements are read before every change, one at a time,
// a point and the rotation together, or together with the walk below the top or the middle kept.
TEST_F(TransformTest, APlacementReadAgainFollowsEveryChangeOnTheChain) {
    // Starts as top over middle over leaf, with other as a separate root that some cases use as a
    // new parent.
    struct Chain {
        Transform *top, *middle, *leaf, *other;
    };
    // Unlike the table in the test above, each case gets a newly built chain, so the order of the
    // cases doesn't matter.
    const struct {
        const char* change;
        void (*apply)(Chain& c);
    } cases[] = {
        {"nothing", [](Chain&) {}},
        {"top moved", [](Chain& c) { c.top->set_position(Vector3(3, 0, -2)); }},
        {"top turned", [](Chain& c) { c.top->set_rotation(Quaternion::Euler(10, 70, 0)); }},
        {"top scaled", [](Chain& c) { c.top->set_localScale(Vector3(2, 1, 0.5f)); }},
        {"middle moved and turned", [](Chain& c) { c.middle->SetLocalPositionAndRotation(Vector3(0, 4, 1), Quaternion::Euler(0, 0, 30)); }},
        {"leaf moved in the world", [](Chain& c) { c.leaf->set_position(Vector3(7, 7, 7)); }},
        {"a sibling moved", [](Chain& c) { c.other->set_localPosition(Vector3(9, 0, 0)); }},
        {"middle re-parented, placement kept", [](Chain& c) { c.middle->SetParent(c.other, true); }},
        {"middle re-parented, local values kept", [](Chain& c) { c.middle->SetParent(c.other, false); }},
        {"middle let go of", [](Chain& c) { c.top->DetachChildren(); }},
        {"top put under the other", [](Chain& c) { c.top->SetParent(c.other, false); }},
        {"middle given a rect transform", [](Chain& c) { c.middle->gameObject()->AddComponent<RectTransform>(); }},
        {"middle moved, then given a rect transform",
         [](Chain& c) {
             // Gives the middle a local position first, so the rect transform has to take over a
             // value set just before it was added.
             c.middle->set_localPosition(Vector3(-2, 0.5f, 1));
             c.middle->gameObject()->AddComponent<RectTransform>();
         }},
    };
    // Lies off the origin on all three axes, so the turn and the scale affect the result as well
    // as the position.
    const Vector3 point(0.25f, -1.5f, 0.75f);
    // Says how placements are read before the change. Alone uses just position() and rotation(),
    // Together adds the joint call, and KeptBelow adds the joint call with a stored partial walk
    // on top of that.
    enum class Read { Alone, Together, KeptBelow };
    for (const Read read : {Read::Alone, Read::Together, Read::KeptBelow}) {
        const bool together = read != Read::Alone;
        for (const auto& k : cases) {
            SCOPED_TRACE(k.change);
            SCOPED_TRACE(read == Read::Alone ? "read alone" : read == Read::Together ? "read together" : "read with the walk kept");
            // Chains from earlier passes are not destroyed in this loop and share these names, so
            // the pointers, not name lookups, tell the objects apart.
            Chain c{GameObject::Create("top")->transform(), GameObject::Create("middle")->transform(),
                    GameObject::Create("leaf")->transform(), GameObject::Create("other")->transform()};
            c.top->SetPositionAndRotation(Vector3(1, 2, 3), Quaternion::Euler(0, 33, 5));
            c.other->SetPositionAndRotation(Vector3(-4, 0, 6), Quaternion::Euler(20, -50, 0));
            c.middle->SetParent(c.top, false);
            c.middle->SetLocalPositionAndRotation(Vector3(0.3f, 1.7f, -0.9f), Quaternion::Euler(15, 0, 40));
            c.middle->set_localScale(Vector3(1.5f, 1.5f, 1.5f));
            c.leaf->SetParent(c.middle, false);
            c.leaf->SetLocalPositionAndRotation(Vector3(0.1f, 0.2f, 2.3f), Quaternion::Euler(-5, 12, 0));
            // Per object, the walks kept below the top and below the middle.
            Transform::PartialPose kept[4][2];
            // With check false the joint reads only run ahead of the change and their results are
            // dropped; with check true they are compared. The plain reads at the end are compared
            // both times.
            auto readAll = [&](bool check) {
                Transform* chain[] = {c.top, c.middle, c.leaf, c.other};
                for (int i = 0; i < 4; ++i) {
                    Transform* t = chain[i];
                    SCOPED_TRACE(t->gameObject()->name());
                    Vector3 p;
                    Quaternion q;
                    if (read == Read::KeptBelow) {
                        for (int a = 0; a < 2; ++a) {
                            // The ancestor passed in need not be above t: it can be t itself, as
                            // with the top, or unrelated, as with other before a change. The full
                            // placement is expected in those cases too.
                            t->TransformPointAndRotation(point, p, q, a == 0 ? c.top : c.middle, kept[i][a]);
                            if (!check) continue;
                            ExpectSameBits(p, t->TransformPoint(point));
                            ExpectSameBits(q, FreshRotation(t));
                        }
                    }
                    if (together) t->TransformPointAndRotation(point, p, q);
                    if (check) {
                        // When reading alone, the joint call first runs here, after the change,
                        // and must agree with the rest.
                        if (!together) t->TransformPointAndRotation(point, p, q);
                        ExpectSameBits(p, t->TransformPoint(point));
                        ExpectSameBits(q, FreshRotation(t));
                    }
                    ExpectSameBits(t->position(), FreshPosition(t));
                    ExpectSameBits(t->rotation(), FreshRotation(t));
                }
            };
            readAll(false);
            // Adding a rect transform can replace the middle's transform, so c.middle must not be
            // used after this until it is fetched again. The leaf is never re-parented by a case,
            // which makes its parent the way to find the middle.
            k.apply(c);
            // The middle may have a new transform in its place.
            c.middle = c.leaf->parent() ? c.leaf->parent() : c.middle;
            // The stored walks below the middle were made with the old pointer; they now have to
            // give the right result for the new one.
            readAll(true);
        }
    }
}

// A copy made of a placed chain is placed by its own chain, not by what its original last read.
TEST_F(TransformTest, ACopyIsPlacedByItsOwnChain) {
    Transform* top = GameObject::Create("top")->transform();
    Transform* leaf = GameObject::Create("leaf")->transform();
    Transform* elsewhere = GameObject::Create("elsewhere")->transform();
    top->SetPositionAndRotation(Vector3(5, 0, 0), Quaternion::Euler(0, 90, 0));
    elsewhere->SetPositionAndRotation(Vector3(0, 0, -8), Quaternion::Euler(0, -30, 0));
    leaf->SetParent(top, false);
    leaf->set_localPosition(Vector3(0, 1, 2));
    // Reads the leaf once before copying, at (7,1,0), so a copy that carried this placement along
    // would be caught.
    const Vector3 original = leaf->position();
    // False keeps the top's local values, which now count from elsewhere, so the copied chain must
    // land in a different place from its source.
    GameObject* copy = Instantiate(top->gameObject(), elsewhere, false);
    Transform* copiedLeaf = copy->transform()->GetChild(0);
    ASSERT_NE(copiedLeaf, nullptr);
    ExpectSameBits(copiedLeaf->position(), FreshPosition(copiedLeaf));
    ExpectSameBits(copiedLeaf->rotation(), FreshRotation(copiedLeaf));
    // An independent check of the sum: the leaf's (0,1,2) turned by 90 degrees is (2,1,0), plus
    // (5,0,0) is (7,1,0), which elsewhere then turns and moves. The steps are grouped differently
    // from the chain's own, hence the tolerance.
    ExpectNear(copiedLeaf->position(), elsewhere->TransformPoint(top->localPosition() + top->localRotation() * Vector3(0, 1, 2)));
    // Making the copy must leave the source leaf exactly where it was.
    ExpectSameBits(leaf->position(), original);
}

// The moved lists a physics world or the merged meshes sync from: every watched transform below a
// change is listed once per hand-over, however often things above it change in between.
std::vector<Transform*> Taken(Transform::WatchChannel channel) {
    std::vector<Transform*> out;
    // Takes the entries out of the channel's list, so calling this also ends the round: a second
    // call with no change between returns nothing.
    Transform::TakeMoved(out, channel);
    // Null entries don't count towards the comparison.
    std::erase(out, nullptr);
    // Sorts by address because the order of the list is not under test. Duplicates stay in, so a
    // transform listed twice still fails.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(TransformTest, EveryChangeAboveAWatchedTransformListsItOncePerHandOver) {
    using Channel = Transform::WatchChannel;
    // Root over arm over hand, with spare unattached. Just the hand is watched when a case begins.
    struct Tree {
        Transform *root, *arm, *hand, *spare;
    };
    const struct {
        const char* what;
        // Changes the tree; returns what the physics list must hold at the next hand-over.
        std::vector<Transform*> (*run)(Tree& t);
    } cases[] = {
        {"a change after a hand-over lists again",
         [](Tree& t) {
             t.arm->set_localPosition(Vector3(1, 0, 0));
             // The arm is what changed, but it isn't watched, so the hand below it is the sole
             // entry.
             EXPECT_EQ(Taken(Channel::Physics), std::vector<Transform*>{t.hand});
             t.arm->set_localPosition(Vector3(2, 0, 0));
             return std::vector<Transform*>{t.hand};
         }},
        {"many changes in one round list it once",
         [](Tree& t) {
             // Changes the root, the arm and the hand itself in turn, three times over, yet the
             // hand may appear once.
             for (int i = 0; i < 3; ++i) {
                 t.root->set_position(Vector3(0, static_cast<float>(i), 0));
                 t.arm->set_localRotation(Quaternion::Euler(0, 10.0f * static_cast<float>(i), 0));
                 t.hand->set_localPosition(Vector3(0, 0, static_cast<float>(i)));
             }
             return std::vector<Transform*>{t.hand};
         }},
        {"watched after its parent was listed in the round",
         [](Tree& t) {
             t.arm->set_localPosition(Vector3(1, 0, 0));
             t.spare->SetParent(t.arm, false);
             // Starts a new round, dropping what the arm's first move listed.
             Taken(Channel::Physics);
             t.arm->set_localPosition(Vector3(2, 0, 0));
             // The arm's second move has already gone through the tree in this round, before spare
             // was watched. The root's move must still reach spare, and must not list the hand
             // again.
             t.spare->Watch();
             t.root->set_position(Vector3(5, 0, 0));
             // Ordered by address to match the sorting in Taken.
             return std::vector<Transform*>{std::min(t.hand, t.spare), std::max(t.hand, t.spare)};
         }},
        {"watched again after being let go in the round",
         [](Tree& t) {
             t.arm->set_localPosition(Vector3(1, 0, 0));
             // The hand was already listed when it is let go. Watching it again and moving the
             // root must leave exactly one entry, neither none nor two.
             t.hand->Unwatch();
             t.hand->Watch();
             t.root->set_position(Vector3(5, 0, 0));
             return std::vector<Transform*>{t.hand};
         }},
        {"the other channel's hand-over starts no round for this one",
         [](Tree& t) {
             // Puts the hand on both channels. The drawing list is then emptied twice while the
             // physics list is left alone, so physics must still hold a single entry for both
             // moves.
             t.hand->Watch(Channel::Drawing);
             t.arm->set_localPosition(Vector3(1, 0, 0));
             EXPECT_EQ(Taken(Channel::Drawing), std::vector<Transform*>{t.hand});
             t.arm->set_localPosition(Vector3(2, 0, 0));
             EXPECT_EQ(Taken(Channel::Drawing), std::vector<Transform*>{t.hand}) << "the drawing list after its own hand-over";
             // Ends the drawing watch alone; the physics entry has to survive it.
             t.hand->Unwatch(Channel::Drawing);
             return std::vector<Transform*>{t.hand};
         }},
        {"nothing changed, nothing listed", [](Tree&) { return std::vector<Transform*>{}; }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Tree t{GameObject::Create("root")->transform(), GameObject::Create("arm")->transform(), GameObject::Create("hand")->transform(),
               GameObject::Create("spare")->transform()};
        t.arm->SetParent(t.root, false);
        t.hand->SetParent(t.arm, false);
        // With no argument the watch goes to the physics channel, which the expected lists rely
        // on.
        t.hand->Watch();
        // Building the tree and starting the watch may list something already, so both channels
        // are emptied to give the case a fresh round.
        Taken(Channel::Physics);
        Taken(Channel::Drawing);
        // Has to run before the hand-over below, as it makes the changes and also returns the
        // expected list.
        const std::vector<Transform*> expected = k.run(t);
        EXPECT_EQ(Taken(Channel::Physics), expected);
        EXPECT_TRUE(Taken(Channel::Physics).empty()) << "a hand-over empties the list";
    }
}

}  // namespace
