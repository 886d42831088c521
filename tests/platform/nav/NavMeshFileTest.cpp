/*
 * Feeds spoiled copies of one baked town mesh to the loader and checks what is left: one logged
 * error, no mesh, and agents that refuse to move but recover once a sound mesh loads. The damage
 * functions all run through the same parameterised test. Two further tests cover the scene
 * component that names its file and the repeatability of a bake.
 */
#include <string>

#include "tests/platform/nav/NavTestSupport.h"

using namespace platform;
using namespace nav_test;

namespace {

class NavMeshFileTest : public NavTest {};

// The bytes are passed by value, so spoiling them leaves the string shared by TownBytes() whole
// for the next case.
struct Damage {
    const char* name;
    std::string (*spoil)(std::string);
};

std::string Missing(std::string) { return ""; }
std::string CutOff(std::string b) { return b.substr(0, b.size() / 2); }
std::string FlippedByte(std::string b) {
    // XOR with a non-zero value surely changes the byte while the length stays the same, so a size
    // check alone would not notice.
    b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x5A);
    return b;
}
std::string WrongMagic(std::string b) {
    b[0] = 'X';
    return b;
}
std::string Padded(std::string b) { return b + "junk"; }
std::string Text(std::string) { return "{\"not\": \"a mesh\"}"; }

class NavDamagedFileTest : public NavMeshFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(NavDamagedFileTest, LogsOneErrorAndLeavesAgentsInert) {
    // A sound mesh goes in first, so the failed load has something to drop: IsLoaded() must be
    // false afterwards.
    Load(TownBytes());
    NavigationAgent* a = MakeAgent("Walker", Vector3(-12, 0, -12));
    log.Clear();
    EXPECT_FALSE(NavigationMesh::LoadBytes(GetParam().spoil(TownBytes()), "Navigation/Test.navmesh"));
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_FALSE(NavigationMesh::IsLoaded());
    EXPECT_FALSE(a->SetDestination(Vector3(12, 0, 12)));
    Run(0.5f);
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(a->isOnMesh());
    EXPECT_EQ(a->desiredVelocity(), Vector3::zero());
    EXPECT_EQ(a->transform()->position(), Vector3(-12, 0, -12));
    NavigationPath path;
    EXPECT_FALSE(NavigationMesh::FindPath(Vector3(-12, 0, -12), Vector3(12, 0, 12), NavigationMesh::kAllAreas, path));
    PathSample s;
    EXPECT_TRUE(a->SamplePath(10.0f, NavigationMesh::kAllAreas, s));
    // Still one: the refused queries and the frames run without a mesh must add no errors of their
    // own.
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    // A sound mesh later brings the agent back.
    Load(TownBytes());
    Frame();
    EXPECT_TRUE(a->isOnMesh());
    EXPECT_TRUE(a->SetDestination(Vector3(12, 0, 12)));
}

INSTANTIATE_TEST_SUITE_P(Damages, NavDamagedFileTest,
                         ::testing::Values(Damage{"Missing", Missing}, Damage{"CutOff", CutOff}, Damage{"FlippedByte", FlippedByte},
                                           Damage{"WrongMagic", WrongMagic}, Damage{"Padded", Padded}, Damage{"Text", Text}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavMeshFileTest, SceneComponentWithAMissingFileSaysSoOnce) {
    // As a scene file makes it: members set before the object wakes.
    GameObject* go = GameObject::Create("Navigation");
    // Inactive while the file is set, so nothing is loaded yet and the error count stays at zero
    // until activation.
    go->SetActive(false);
    go->AddComponent<NavigationMeshFile>()->set_file("Navigation/NoSuchScene.navmesh");
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    go->SetActive(true);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_TRUE(log.Contains(LogType::Error, "Navigation mesh \"Navigation/NoSuchScene.navmesh\" not found: agents stay where they are"));
    EXPECT_FALSE(NavigationMesh::IsLoaded());
}

TEST_F(NavMeshFileTest, BakingTheSameWorldTwiceGivesTheSameFile) {
    const std::string again = Bake({Ground(), Building()});
    EXPECT_EQ(again, TownBytes());
    EXPECT_NE(NavigationBake::FileSourceHash(again), 0u);
    // Bake() also uses SmallTiles(), so both hashes come from the same sources and settings.
    EXPECT_EQ(NavigationBake::FileSourceHash(again), NavigationBake::SourceHash({Ground(), Building()}, SmallTiles()));
}

}  // namespace
