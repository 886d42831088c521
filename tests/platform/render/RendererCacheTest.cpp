// What renderers keep between frames must follow the components it was taken from.
#include <gtest/gtest.h>

#include "platform/render/Renderer.h"
#include "platform/scene/Instantiate.h"
#include "tests/TestSupport.h"

using namespace platform;
using testing_support::EngineTest;

namespace {

// Checks that a MeshRenderer takes its mesh and bounds from the MeshFilter now on its object, even
// after that filter is destroyed, replaced or copied along with the object. The first two tests
// query the renderer before making the change, so anything stale it kept from that query would
// show afterwards.
class RendererCacheTest : public EngineTest {};

TEST_F(RendererCacheTest, MeshRendererFollowsItsFilterThroughDestructionAndReplacement) {
    GameObject* go = CreatePrimitive(PrimitiveType::Cube, "box");
    go->transform()->set_position(Vector3(5, 0, 0));
    auto* mr = go->GetComponent<MeshRenderer>();
    // Extents are half sizes, so the unit cube at scale 1 gives 0.5.
    EXPECT_NEAR(mr->bounds().extents.x, 0.5f, 1e-5f);
    EXPECT_EQ(mr->DrawnMesh(), go->GetComponent<MeshFilter>()->sharedMesh().get());

    // The filter is gone at once, with no frame run in between, so the very next query must
    // already notice.
    Object::DestroyImmediate(go->GetComponent<MeshFilter>());
    EXPECT_EQ(mr->DrawnMesh(), nullptr);
    EXPECT_EQ(mr->bounds().extents, Vector3::zero());  // the object's position only
    EXPECT_NEAR(mr->bounds().center.x, 5.0f, 1e-5f);

    auto* plane = go->AddComponent<MeshFilter>();
    plane->set_sharedMesh(Mesh::Primitive(PrimitiveType::Plane));
    EXPECT_EQ(mr->DrawnMesh(), plane->sharedMesh().get());
    EXPECT_NEAR(mr->bounds().extents.x, 5.0f, 1e-4f);  // the plane is 10 units wide
}

TEST_F(RendererCacheTest, CopiedRendererUsesTheCopysOwnFilterAndKind) {
    GameObject* go = CreatePrimitive(PrimitiveType::Cube, "box");
    auto* mr = go->GetComponent<MeshRenderer>();
    ASSERT_NE(mr->DrawnMesh(), nullptr);  // the original has found its filter
    GameObject* copy = Instantiate(go);
    ASSERT_NE(copy, nullptr);
    auto* copyRenderer = copy->GetComponent<MeshRenderer>();
    EXPECT_EQ(copyRenderer->kind(), Renderer::Kind::Mesh);
    // A pointer carried over from the original would also be non-null, so only identity with the
    // copy's own filter tells them apart.
    EXPECT_EQ(copyRenderer->Filter(), copy->GetComponent<MeshFilter>());
    // A mesh set on the copy's filter shows in the copy only.
    copy->GetComponent<MeshFilter>()->set_sharedMesh(Mesh::Primitive(PrimitiveType::Plane));
    // Were the copy still reading the original's filter, both would return the same mesh.
    EXPECT_NE(copyRenderer->DrawnMesh(), mr->DrawnMesh());
}

// Kind::Mesh is checked on the copy above.
TEST_F(RendererCacheTest, EachRendererTypeReportsItsKind) {
    GameObject* go = GameObject::Create("r");
    EXPECT_EQ(go->AddComponent<LineRenderer>()->kind(), Renderer::Kind::Line);
    EXPECT_EQ(GameObject::Create("t")->AddComponent<TrailRenderer>()->kind(), Renderer::Kind::Trail);
    EXPECT_EQ(GameObject::Create("s")->AddComponent<SpriteRenderer>()->kind(), Renderer::Kind::Sprite);
    EXPECT_EQ(GameObject::Create("k")->AddComponent<SkinnedMeshRenderer>()->kind(), Renderer::Kind::SkinnedMesh);
}

}  // namespace
