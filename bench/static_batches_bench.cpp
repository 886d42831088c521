// The merged static city worked out again after one small change in a cell (a traffic lamp's
// material swapped, as lights do every few seconds): the hitch a drawn frame pays for it. The cell
// holds the middle of the city's ground and of two streets a city long, which are cut into short
// triangles; Arg 1 keeps every face whole, for comparison.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/StaticBatches.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {

MeshRenderer* StaticBox(const Vector3& centre, const Vector3& size, const std::shared_ptr<Material>& mat) {
    GameObject* go = GameObject::Create("box");
    go->SetActive(false);
    go->isStatic = true;
    go->transform()->set_position(centre);
    go->transform()->set_localScale(size);
    go->AddComponent<MeshFilter>()->set_sharedMesh(Mesh::Primitive(PrimitiveType::Cube));
    auto* r = go->AddComponent<MeshRenderer>();
    r->set_sharedMaterial(mat);
    go->SetActive(true);
    return r;
}

void BM_StaticCellRebuild(benchmark::State& state) {
    Engine::Instance().Reset();
    StaticBatches& statics = RenderSystem::Instance().statics;
    const float kept = statics.maxEdge();
    if (state.range(0) == 1) statics.set_maxEdge(1e6f);
    auto grass = std::make_shared<Material>(), road = std::make_shared<Material>(), walk = std::make_shared<Material>();
    auto wall = std::make_shared<Material>(), red = std::make_shared<Material>(), green = std::make_shared<Material>();
    StaticBox(Vector3(0, -0.5f, 22), Vector3(1000, 1, 955), grass);
    for (int i = 0; i < 9; ++i) {
        const float c = -400.0f + 100.0f * static_cast<float>(i);
        StaticBox(Vector3(c, 0.03f, 40), Vector3(14, 0.06f, 915), road);
        StaticBox(Vector3(0, 0.035f, c), Vector3(996, 0.06f, 14), road);
    }
    // A block's worth of pavements and buildings in every cell.
    for (int x = -5; x < 5; ++x)
        for (int z = -5; z < 5; ++z) {
            const Vector3 c(static_cast<float>(x) * 100.0f + 50.0f, 0.0f, static_cast<float>(z) * 100.0f + 50.0f);
            for (int k = 0; k < 4; ++k) {
                const Vector3 side = k == 0 ? Vector3(40, 0, 0) : k == 1 ? Vector3(-40, 0, 0) : k == 2 ? Vector3(0, 0, 40) : Vector3(0, 0, -40);
                StaticBox(c + side + Vector3(0, 0.08f, 0), k < 2 ? Vector3(4, 0.16f, 84) : Vector3(84, 0.16f, 4), walk);
            }
            for (int b = 0; b < 6; ++b)
                StaticBox(c + Vector3(-24.0f + 16.0f * static_cast<float>(b % 4), 10.0f, b < 4 ? -15.0f : 15.0f), Vector3(14, 20, 20), wall);
        }
    MeshRenderer* lamp = StaticBox(Vector3(8, 4, 8), Vector3(0.3f, 0.3f, 0.3f), red);
    statics.Update();
    bool on = false;
    for (auto _ : state) {
        lamp->set_sharedMaterial((on = !on) ? green : red);
        statics.Update();
    }
    long triangles = 0;
    for (const auto& g : statics.groups()) triangles += g.mesh ? static_cast<long>(g.mesh->triangles().size() / 3) : 0;
    state.counters["merged_triangles"] = static_cast<double>(triangles);
    statics.set_maxEdge(kept);
    Engine::Instance().Reset();
}
BENCHMARK(BM_StaticCellRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
