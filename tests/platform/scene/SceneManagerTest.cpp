/*
 * Runs scene loads against a small engine and checks what is built, destroyed and reported, and in
 * what order. The set-up registers two scenes whose objects carry a logging behaviour, and listens
 * to the load and unload events. Objects and events write into one shared log, so a single
 * comparison shows how they interleave. Loads are driven directly or by stepping frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Instantiate.h"
#include "platform/scene/GameBehaviour.h"
#include "tests/TestSupport.h"

using namespace platform;
using testing_support::EngineTest;

namespace {

// Shared by the behaviours and the scene listeners; emptied in SetUp so that one test's entries
// don't reach the next.
std::vector<std::string> g_order;

struct Marker : GameBehaviour {
    std::string id;
    Ref<Marker> sibling;
    // Stays false unless Awake finds B. Scene One builds A before B, so a true value on A proves
    // that its Awake waited for the whole scene.
    bool siblingSeenAtAwake = false;
    void Awake() override {
        // Objects of one scene wake together, after all are built.
        siblingSeenAtAwake = GameObject::Find("B") != nullptr;
        g_order.push_back("Awake " + name());
    }
    void OnDestroy() override { g_order.push_back("Destroy " + name()); }
};

class SceneManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_order.clear();
        SceneManager::RegisterScene("One", [] {
            GameObject::Create("A")->AddComponent<Marker>();
            GameObject::Create("B")->AddComponent<Marker>();
        });
        SceneManager::RegisterScene("Two", [] { GameObject::Create("C")->AddComponent<Marker>(); });
        SceneManager::sceneLoaded.Add([](Scene s, LoadSceneMode) { g_order.push_back("loaded " + s.name()); });
        SceneManager::sceneUnloaded.Add([](Scene s) { g_order.push_back("unloaded " + s.name()); });
    }
};

TEST_F(SceneManagerTest, SingleLoadReplacesSceneUnloadBeforeLoad) {
    SceneManager::LoadScene("One");
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "One");
    auto* a = GameObject::Find("A")->GetComponent<Marker>();
    EXPECT_TRUE(a->siblingSeenAtAwake);
    // Drops the entries of the first load, leaving just the replacement to compare.
    g_order.clear();
    SceneManager::LoadScene("Two");
    EXPECT_EQ(g_order, (std::vector<std::string>{"Destroy A", "Destroy B", "unloaded One", "Awake C", "loaded Two"}));
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Two");
}

TEST_F(SceneManagerTest, AdditiveLoadKeepsBothAndDontDestroyOnLoadSurvives) {
    SceneManager::LoadScene("One");
    GameObject* keep = GameObject::Create("Keeper");
    // Keeper is made while One is active, so without this call the single load below would take it
    // away with A.
    Object::KeepAcrossLoads(keep);
    SceneManager::LoadScene("Two", LoadSceneMode::Additive);
    // One and Two count; the scene that holds Keeper does not.
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_NE(GameObject::Find("A"), nullptr);
    EXPECT_NE(GameObject::Find("C"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "One");
    SceneManager::LoadScene("Two");
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    EXPECT_EQ(GameObject::Find("Keeper"), keep);
    EXPECT_EQ(keep->scene().name(), "KeepAcrossLoads");
}

TEST_F(SceneManagerTest, LoadDuringFrameHappensAtFrameEnd) {
    SceneManager::LoadScene("One");
    struct Loader : GameBehaviour {
        void Update() override { SceneManager::LoadScene("Two"); }
    };
    // The loader sits on A, an object the load destroys, so an immediate switch would pull A away
    // during its own Update.
    GameObject::Find("A")->AddComponent<Loader>();
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Two");
}

TEST_F(SceneManagerTest, AsyncLoadHoldsAtNinetyPercentUntilActivationAllowed) {
    AsyncOperation* op = SceneManager::LoadSceneAsync("One");
    // Has to be set before the first frame, or the load could finish and build A.
    op->allowSceneActivation = false;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    op->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_NE(GameObject::Find("A"), nullptr);
}

TEST_F(SceneManagerTest, UnknownSceneIsAnErrorNotACrash) {
    SceneManager::LoadScene("Nowhere");
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_FALSE(SceneManager::GetSceneByName("Nowhere").IsValid());
}

TEST_F(SceneManagerTest, FindObjectOfTypeSearchesLoadedScenes) {
    SceneManager::LoadScene("Two");
    Marker* m = FindObjectOfType<Marker>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name(), "C");
    // The plain search skips inactive objects; passing true includes them.
    m->gameObject()->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Marker>(true), m);
}

}  // namespace
