/*
 * Checks how the menu switches between panels, where a panel is an Animator whose object is active
 * and whose Open switch is true while it is current. The helper makes panels that are bound but
 * hidden, so a visible one was opened by the manager, either from FirstOpen on the first frame or
 * through OpenPanel. Opening another panel closes and hides the current one first in line, and
 * opening the current one again has no effect.
 */
#include <gtest/gtest.h>

#include "frontend/MenuPanelManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/scene/GameObject.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

class MenuPanelManagerTest : public testing_support::EngineTest {
protected:
    // A panel whose animator has a controller with the "Open" switch, bound and ready.
    Animator* Panel(const char* name) {
        GameObject* go = GameObject::Create(name);
        auto* a = go->AddComponent<Animator>();
        auto c = std::make_shared<AnimatorController>();
        AnimatorControllerParameter open;
        open.name = "Open";
        open.type = AnimatorControllerParameterType::Bool;
        c->parameters.push_back(open);
        // Compile comes after the parameter is added and before the animator gets the controller,
        // so that Open is known when Rebind runs.
        c->Compile();
        a->set_runtimeAnimatorController(c);
        a->Rebind();
        EXPECT_TRUE(a->isInitialized());
        go->SetActive(false);
        return a;
    }
};

TEST_F(MenuPanelManagerTest, StartOpensTheFirstPanel) {
    auto* m = GameObject::Create("Panels")->AddComponent<MenuPanelManager>();
    Animator* first = Panel("First");
    // FirstOpen has to be set before the first frame, when the manager's start code reads it.
    m->FirstOpen = first;
    Frame();
    EXPECT_EQ(m->GetCurrentPanel(), first);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_TRUE(first->GetBool("Open"));
}

TEST_F(MenuPanelManagerTest, OpeningAnotherPanelClosesAndHidesTheCurrentOne) {
    auto* m = GameObject::Create("Panels")->AddComponent<MenuPanelManager>();
    Animator* a = Panel("A");
    Animator* b = Panel("B");
    m->OpenPanel(a);
    m->OpenPanel(b);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_FALSE(a->GetBool("Open"));
    EXPECT_TRUE(b->gameObject()->activeSelf());
    EXPECT_TRUE(b->GetBool("Open"));
    EXPECT_EQ(m->GetCurrentPanel(), b);
}

TEST_F(MenuPanelManagerTest, OpeningTheCurrentPanelChangesNothing) {
    auto* m = GameObject::Create("Panels")->AddComponent<MenuPanelManager>();
    Animator* a = Panel("A");
    m->OpenPanel(a);
    a->SetBool("Open", false);  // as an animation might leave it
    m->OpenPanel(a);
    // Had the second OpenPanel done its work again, the switch would be back to true.
    EXPECT_FALSE(a->GetBool("Open"));
    EXPECT_TRUE(a->gameObject()->activeSelf());
}

TEST_F(MenuPanelManagerTest, PanelWithoutControllerIsSwitchedByActivationAlone) {
    auto* m = GameObject::Create("Panels")->AddComponent<MenuPanelManager>();
    GameObject* go = GameObject::Create("Plain");
    go->SetActive(false);
    Animator* a = go->AddComponent<Animator>();
    m->OpenPanel(a);
    EXPECT_TRUE(go->activeSelf());
    // Without a controller there is no Open parameter, so GetBool gives false even though the
    // panel is open.
    EXPECT_FALSE(a->GetBool("Open"));
    Animator* b = Panel("B");
    m->OpenPanel(b);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_TRUE(b->GetBool("Open"));
}

}  // namespace
