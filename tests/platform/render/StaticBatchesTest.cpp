// Static boxes merged per cell and look: membership, hidden faces, and the merged mesh following
// moves, removals and changes of its members (built headless: the backend only uploads the mesh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "tests/TestSupport.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/StaticBatches.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {

class StaticBatchesTest : public testing_support::EngineTest {
protected:
    StaticBatches& statics() { return RenderSystem::Instance().statics; }

    // A static box, marked static before its renderer wakes (as scene files and copies do).
    MeshRenderer* Box(const Vector3& centre, const Vector3& size, std::shared_ptr<Material> mat, bool isStatic = true) {
        GameObject* go = GameObject::Create("box");
        go->SetActive(false);
        go->isStatic = isStatic;
        go->transform()->set_position(centre);
        go->transform()->set_localScale(size);
        go->AddComponent<MeshFilter>()->set_sharedMesh(Mesh::Primitive(PrimitiveType::Cube));
        auto* r = go->AddComponent<MeshRenderer>();
        r->set_sharedMaterial(std::move(mat));
        go->SetActive(true);
        return r;
    }
    const StaticBatches::Group* GroupOf(const MeshRenderer* r) {
        return r->staticSlot_.group < 0 ? nullptr : &statics().groups()[static_cast<size_t>(r->staticSlot_.group)];
    }
    static size_t Triangles(const StaticBatches::Group* g) { return g && g->mesh ? g->mesh->triangles().size() / 3 : 0; }
    static bool IsListed(const Renderer* r) {
        const auto& list = RenderSystem::Instance().renderers.items();
        return std::find(list.begin(), list.end(), r) != list.end();
    }

    std::shared_ptr<Material> stone = std::make_shared<Material>();
    std::shared_ptr<Material> brick = std::make_shared<Material>();
};

TEST_F(StaticBatchesTest, StaticOpaqueBoxesMergeOthersDrawOnTheirOwn) {
    auto glass = std::make_shared<Material>();
    glass->set_blendMode(BlendMode::Alpha);
    MeshRenderer* a = Box(Vector3(10, 1, 10), Vector3::one(), stone);
    MeshRenderer* b = Box(Vector3(20, 1, 10), Vector3::one(), stone);
    MeshRenderer* moving = Box(Vector3(30, 1, 10), Vector3::one(), stone, false);
    MeshRenderer* clear = Box(Vector3(40, 1, 10), Vector3::one(), glass);
    MeshRenderer* far = Box(Vector3(250, 1, 10), Vector3::one(), stone);
    statics().Update();
    ASSERT_NE(GroupOf(a), nullptr);
    EXPECT_EQ(GroupOf(a), GroupOf(b));
    EXPECT_EQ(GroupOf(far), GroupOf(a));  // one look, one mesh
    EXPECT_EQ(GroupOf(moving), nullptr);
    EXPECT_EQ(GroupOf(clear), nullptr);
    EXPECT_TRUE(IsListed(moving));
    EXPECT_TRUE(IsListed(clear));
    EXPECT_FALSE(IsListed(a));
    const auto* g = GroupOf(a);
    EXPECT_EQ(Triangles(g), 36u);
    EXPECT_EQ(g->bounds.min(), Vector3(9.5f, 0.5f, 9.5f));
    EXPECT_EQ(g->bounds.max(), Vector3(250.5f, 1.5f, 10.5f));
    // A piece per member, each with its own bounds, cell by cell.
    ASSERT_EQ(g->pieces.size(), 3u);
    EXPECT_EQ(g->pieces[0].cell, g->pieces[1].cell);
    EXPECT_NE(g->pieces[1].cell, g->pieces[2].cell);
    EXPECT_EQ(g->pieces[2].bounds.center, Vector3(250, 1, 10));
    EXPECT_EQ(g->pieces[0].count + g->pieces[1].count + g->pieces[2].count, 108);
    EXPECT_EQ(g->pieces[1].first, g->pieces[0].count);
}

TEST_F(StaticBatchesTest, FacesInsideAnotherBoxAreLeftOutUntilItLeaves) {
    // A wall on the ground slab: its foot lies on the slab, so it is hidden; the slab's top is not
    // wholly covered, so it stays.
    MeshRenderer* ground = Box(Vector3(50, -0.5f, 50), Vector3(40, 1, 40), stone);
    MeshRenderer* wall = Box(Vector3(50, 5, 50), Vector3(4, 10, 4), brick);
    statics().Update();
    EXPECT_EQ(Triangles(GroupOf(ground)), 12u);
    EXPECT_EQ(Triangles(GroupOf(wall)), 10u);
    for (const Vector3& v : GroupOf(wall)->mesh->vertices()) EXPECT_GT(v.y, -0.001f);
    EXPECT_EQ(statics().sourceTriangles() - statics().mergedTriangles(), 2);

    // The slab destroyed: the wall's foot is drawn again from the next frame.
    GameObject::DestroyImmediate(ground->gameObject());
    statics().Update();
    EXPECT_EQ(Triangles(GroupOf(wall)), 12u);
}

TEST_F(StaticBatchesTest, AMovedMemberIsDrawnWhereItIsNow) {
    MeshRenderer* a = Box(Vector3(10, 1, 10), Vector3::one(), stone);
    MeshRenderer* b = Box(Vector3(20, 1, 10), Vector3::one(), stone);
    statics().Update();
    const long built = statics().rebuilds();

    // Nothing moved: nothing is rebuilt.
    statics().Update();
    EXPECT_EQ(statics().rebuilds(), built);

    a->transform()->set_position(Vector3(12, 3, 10));
    statics().Update();
    const auto* g = GroupOf(a);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->bounds.max(), Vector3(20.5f, 3.5f, 10.5f));
    EXPECT_EQ(g->bounds.min(), Vector3(11.5f, 0.5f, 9.5f));

    // Across a cell edge its piece moves to that cell.
    a->transform()->set_position(Vector3(150, 1, 10));
    statics().Update();
    EXPECT_EQ(GroupOf(a), GroupOf(b));
    ASSERT_EQ(g->pieces.size(), 2u);
    EXPECT_NE(g->pieces[0].cell, g->pieces[1].cell);
    EXPECT_EQ(g->pieces[1].bounds.center, Vector3(150, 1, 10));

    // A parent's move moves the child's merged box too.
    GameObject* parent = GameObject::Create("parent");
    b->transform()->SetParent(parent->transform(), true);
    statics().Update();
    parent->transform()->set_position(Vector3(0, 10, 0));
    statics().Update();
    EXPECT_EQ(g->pieces[0].bounds.center, Vector3(20, 11, 10));
}

TEST_F(StaticBatchesTest, DisabledOrDestroyedMembersLeaveTheirGroup) {
    MeshRenderer* a = Box(Vector3(10, 1, 10), Vector3::one(), stone);
    MeshRenderer* b = Box(Vector3(20, 1, 10), Vector3::one(), stone);
    statics().Update();
    const auto* g = GroupOf(b);
    a->gameObject()->SetActive(false);
    statics().Update();
    EXPECT_EQ(GroupOf(a), nullptr);
    EXPECT_FALSE(IsListed(a));
    EXPECT_EQ(Triangles(g), 12u);
    a->gameObject()->SetActive(true);
    statics().Update();
    EXPECT_EQ(Triangles(GroupOf(a)), 24u);
    b->set_enabled(false);
    GameObject::Destroy(a->gameObject());
    Frame();
    statics().Update();
    EXPECT_EQ(Triangles(GroupOf(b)), 0u);
    EXPECT_EQ(statics().memberCount(), 0u);
}

TEST_F(StaticBatchesTest, ChangesOfMaterialOrMeshPlaceTheMemberAgain) {
    MeshRenderer* a = Box(Vector3(10, 1, 10), Vector3::one(), stone);
    MeshRenderer* b = Box(Vector3(20, 1, 10), Vector3::one(), stone);
    statics().Update();
    a->set_sharedMaterial(brick);
    statics().Update();
    EXPECT_NE(GroupOf(a), GroupOf(b));
    EXPECT_EQ(GroupOf(a)->material, brick);
    EXPECT_EQ(Triangles(GroupOf(b)), 12u);

    // A material turned see-through leaves merging: its renderers are drawn on their own.
    brick->set_blendMode(BlendMode::Alpha);
    statics().Update();
    EXPECT_EQ(GroupOf(a), nullptr);
    EXPECT_TRUE(IsListed(a));

    // Another mesh, and a mesh edited in place.
    auto mesh = std::make_shared<Mesh>(*Mesh::Primitive(PrimitiveType::Cube));
    b->GetComponent<MeshFilter>()->set_sharedMesh(mesh);
    statics().Update();
    EXPECT_EQ(Triangles(GroupOf(b)), 12u);
    std::vector<Vector3> v = mesh->vertices();
    for (Vector3& p : v) p *= 2.0f;
    mesh->set_vertices(v);
    statics().Update();
    EXPECT_EQ(GroupOf(b)->bounds.size(), Vector3(2, 2, 2));
}

TEST_F(StaticBatchesTest, MergedVerticesMatchWhatTheLitProgramWouldDraw) {
    // Rotated and scaled, with texture tiling by the metre.
    auto tiled = std::make_shared<Material>();
    tiled->SetFloat("_WorldTiling", 1.0f);
    MeshRenderer* r = Box(Vector3(10, 2, 10), Vector3(4, 2, 6), tiled);
    r->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    statics().Update();
    const auto* g = GroupOf(r);
    ASSERT_NE(g, nullptr);
    const Mesh& src = *Mesh::Primitive(PrimitiveType::Cube);
    const Mesh& m = *g->mesh;
    ASSERT_EQ(m.vertexCount(), src.vertexCount());
    const Matrix4x4& world = r->localToWorld();
    for (int i = 0; i < m.vertexCount(); ++i) {
        const size_t k = static_cast<size_t>(i);
        EXPECT_TRUE(Vector3::Distance(m.vertices()[k], world.MultiplyPoint3x4(src.vertices()[k])) < 1e-4f);
        Vector3 n = Quaternion::Euler(0, 90, 0) * src.normals()[k];
        EXPECT_TRUE(Vector3::Distance(m.normals()[k], n) < 1e-4f) << i;
        // The side faces along local x are 6 m by 2 m; the top is 4 m by 6 m.
        Vector3 ln = src.normals()[k];
        Vector2 dims = std::fabs(ln.x) > 0.5f ? Vector2(6, 2) : std::fabs(ln.y) > 0.5f ? Vector2(4, 6) : Vector2(4, 2);
        EXPECT_NEAR(m.uv()[k].x, src.uv()[k].x * dims.x, 1e-4f);
        EXPECT_NEAR(m.uv()[k].y, src.uv()[k].y * dims.y, 1e-4f);
    }
}

TEST_F(StaticBatchesTest, SwitchedOffEveryMemberIsDrawnOnItsOwn) {
    MeshRenderer* a = Box(Vector3(10, 1, 10), Vector3::one(), stone);
    statics().set_enabled(false);
    EXPECT_EQ(GroupOf(a), nullptr);
    EXPECT_TRUE(IsListed(a));
    MeshRenderer* b = Box(Vector3(20, 1, 10), Vector3::one(), stone);
    EXPECT_TRUE(IsListed(b));
    statics().set_enabled(true);
    EXPECT_FALSE(IsListed(a));
    EXPECT_FALSE(IsListed(b));
    EXPECT_EQ(GroupOf(a), GroupOf(b));

    // Marked static after it woke: merged when asked to combine.
    GameObject* late = CreatePrimitive(PrimitiveType::Cube);
    late->isStatic = true;
    EXPECT_TRUE(IsListed(late->GetComponent<MeshRenderer>()));
    statics().Combine(late);
    EXPECT_FALSE(IsListed(late->GetComponent<MeshRenderer>()));
    EXPECT_NE(GroupOf(late->GetComponent<MeshRenderer>()), nullptr);
}

// Fog and light are worked out at triangle corners, so a street a city long is cut into short
// triangles: the cut keeps the face whole (no gap, no crack along a shared side, the same area,
// winding and texture placement), and the street is drawn cell by cell.
TEST_F(StaticBatchesTest, LongFacesAreCutWholeAndWideMembersArePiecesPerCell) {
    const float kept = statics().maxEdge();
    MeshRenderer* small = Box(Vector3(30, 0.1f, 30), Vector3(1, 0.2f, 1), stone);  // flat, as the street: one look
    MeshRenderer* street = Box(Vector3(0, 0.03f, 0), Vector3(14, 0.06f, 1000), stone);
    for (float maxEdge : {kept, 10.0f}) {
        SCOPED_TRACE(maxEdge);
        statics().set_maxEdge(maxEdge);
        statics().Update();
        const auto* g = GroupOf(street);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(GroupOf(small), g);
        const Mesh& m = *g->mesh;
        const auto& v = m.vertices();
        const auto& n = m.normals();
        const auto& uv = m.uv();
        const auto& t = m.triangles();
        auto winding = [&](size_t i) {
            const Vector3 a = v[static_cast<size_t>(t[i])], b = v[static_cast<size_t>(t[i + 1])], c = v[static_cast<size_t>(t[i + 2])];
            return Vector3::Dot(Vector3::Cross(b - a, c - a), n[static_cast<size_t>(t[i])]) > 0.0f;
        };
        // The small box keeps its twelve triangles; its top's winding is the one every top keeps.
        int smallTop = -1, smallTriangles = 0;
        for (const auto& piece : g->pieces) {
            if (g->members[static_cast<size_t>(piece.member)] != small) continue;
            smallTriangles += piece.count / 3;
            for (int i = piece.first; i < piece.first + piece.count; i += 3)
                if (n[static_cast<size_t>(t[static_cast<size_t>(i)])].y > 0.5f) smallTop = i;
        }
        EXPECT_EQ(smallTriangles, 12);
        ASSERT_GE(smallTop, 0);
        const bool topWinding = winding(static_cast<size_t>(smallTop));

        // The street's pieces follow one another, one per cell, each inside its cell.
        int first = -1, end = -1, pieces = 0;
        std::vector<std::int32_t> cells;
        for (const auto& piece : g->pieces) {
            if (g->members[static_cast<size_t>(piece.member)] != street) continue;
            if (first < 0) first = piece.first;
            else EXPECT_EQ(piece.first, end) << "pieces of one member follow one another";
            end = piece.first + piece.count;
            ++pieces;
            EXPECT_EQ(std::count(cells.begin(), cells.end(), piece.cell), 0) << "one piece per cell";
            cells.push_back(piece.cell);
            const Vector3 centre = statics().cellCentres()[static_cast<size_t>(piece.cell)];
            const float reach = statics().cellSize() * 0.5f + maxEdge;
            EXPECT_LE(std::fabs(piece.bounds.center.z - centre.z) + piece.bounds.extents.z, reach + 1e-3f);
            EXPECT_LE(std::fabs(piece.bounds.center.x - centre.x) + piece.bounds.extents.x, reach + 1e-3f);
        }
        EXPECT_GE(pieces, 10) << "the street crosses ten cells";

        // Every side short enough; the top's area whole, its winding kept, and every side inside
        // the top shared by two of its triangles (a side met once lies on the top's outline).
        double topArea = 0.0;
        std::map<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>, int> sides;
        auto key = [](const Vector3& p) { return std::make_tuple(p.x, p.y, p.z); };
        for (size_t i = static_cast<size_t>(first); i + 2 < static_cast<size_t>(end); i += 3) {
            for (size_t k = 0; k < 3; ++k) {
                const Vector3 a = v[static_cast<size_t>(t[i + k])], b = v[static_cast<size_t>(t[i + (k + 1) % 3])];
                EXPECT_LE(Vector3::Distance(a, b), maxEdge + 1e-3f);
                if (n[static_cast<size_t>(t[i])].y > 0.5f) ++sides[std::minmax(key(a), key(b))];
            }
            if (n[static_cast<size_t>(t[i])].y < 0.5f) continue;
            const Vector3 a = v[static_cast<size_t>(t[i])], b = v[static_cast<size_t>(t[i + 1])], c = v[static_cast<size_t>(t[i + 2])];
            topArea += 0.5 * Vector3::Cross(b - a, c - a).magnitude();
            EXPECT_EQ(winding(i), topWinding);
        }
        EXPECT_NEAR(topArea, 14.0 * 1000.0, 1.0);
        auto onOutline = [](float x, float z) { return std::fabs(std::fabs(x) - 7.0f) < 1e-3f || std::fabs(std::fabs(z) - 500.0f) < 1e-3f; };
        int outline = 0;
        for (const auto& [side, count] : sides) {
            const auto& [a, b] = side;
            const bool edge = (onOutline(std::get<0>(a), std::get<2>(a)) && onOutline(std::get<0>(b), std::get<2>(b)) &&
                               (std::get<0>(a) == std::get<0>(b) || std::get<2>(a) == std::get<2>(b)));
            if (edge) ++outline;
            EXPECT_EQ(count, edge ? 1 : 2) << "side (" << std::get<0>(a) << ", " << std::get<2>(a) << ") - (" << std::get<0>(b) << ", "
                                          << std::get<2>(b) << ")";
        }
        EXPECT_GT(outline, 4);

        // Texture coordinates run across the top as on the whole face: 0 to 1 from corner to corner.
        for (size_t i = static_cast<size_t>(first); i + 2 < static_cast<size_t>(end); ++i) {
            const size_t k = static_cast<size_t>(t[i]);
            if (n[k].y < 0.5f) continue;
            const float s = (v[k].x + 7.0f) / 14.0f, r = (v[k].z + 500.0f) / 1000.0f;
            const bool uAlongX = std::fabs(uv[k].x - s) < 1e-3f && std::fabs(uv[k].y - r) < 1e-3f;
            const bool uAlongZ = std::fabs(uv[k].x - r) < 1e-3f && std::fabs(uv[k].y - s) < 1e-3f;
            EXPECT_TRUE(uAlongX || uAlongZ) << "uv (" << uv[k].x << ", " << uv[k].y << ") at (" << v[k].x << ", " << v[k].z << ")";
        }
    }
    statics().set_maxEdge(kept);
}

}  // namespace
