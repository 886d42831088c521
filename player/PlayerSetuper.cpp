#include "player/PlayerSetuper.h"

#include <string>

#include "camera/CameraManager.h"
#include "camera/ControlsPanelManager.h"
#include "frontend/MiniMap.h"
#include "frontend/UIGame.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerInitializer.h"
#include "player/PlayerSetuperHelper.h"
#include "player/UISetUpHelper.h"
#include "player/UpgradeManager.h"
#include "weapons/WeaponController.h"

using platform::GameObject;
using platform::Transform;

namespace {

GameObject* UiRootOr(GameObject* uiRoot) {
    if (uiRoot) return uiRoot;
    Game::UI::UIGame* ui = Game::UI::UIGame::Instance();
    return ui ? ui->gameObject() : nullptr;
}

// Interface elements that the scene's interface does not carry are left alone.
void Show(Transform* under, const char* path, bool on) {
    if (!under) return;
    if (Transform* t = under->Find(path)) t->gameObject()->SetActive(on);
}

}  // namespace

void PlayerSetuperHelper::FillFromBody() {
    if (!PlayerScript) PlayerScript = GetComponent<Player>();
    if (!WeaponController) WeaponController = GetComponent<::WeaponController>();
    if (!AnimationController) AnimationController = GetComponent<Game::Character::CharacterController::AnimationController>();
    if (!Initializer) Initializer = GetComponent<PlayerInitializer>();
}

void PlayerSetuper::SetUpManagers(PlayerSetuperHelper* setup, GameObject* uiRoot) {
    if (!setup || !setup->PlayerScript) return;
    uiRoot = UiRootOr(uiRoot);
    if (CameraManager* cm = CameraManager::Instance()) cm->SetCameraTarget(setup->PlayerScript->transform());
    if (MiniMap* map = MiniMap::Instance()) map->Target = setup->PlayerScript->gameObject();
    if (uiRoot)
        if (auto* helper = uiRoot->GetComponent<UISetUpHelper>())
            if (UpgradeManager* upgrades = UpgradeManager::Instance()) upgrades->Panels = helper->Panels;
}

void PlayerSetuper::SetUpUI(PlayerSetuperHelper* setup, PlayerSetuperHelper* defaultSetup, GameObject* uiRoot) {
    if (!setup) return;
    uiRoot = UiRootOr(uiRoot);
    Player* body = setup->PlayerScript.get();
    Player* def = defaultSetup ? defaultSetup->PlayerScript.get() : nullptr;
    if (body && def && body != def) {
        body->Health.StatDisplay = def->Health.StatDisplay;
        body->stats.stamina.StatDisplay = def->stats.stamina.StatDisplay;
    }
    const bool transformer = !setup->TransformationControlsPanels.empty();
    Transform* root = uiRoot ? uiRoot->transform() : nullptr;
    Show(root, "Canvas/Game/Controls/Character/OnGroundControls/Transformation", transformer);
    ControlsPanelManager* panels = ControlsPanelManager::Instance();
    for (ControlsType type : allControlsPanels) {
        Transform* panel = panels ? panels->GetControlPanel(type) : nullptr;
        bool listed = false;
        for (ControlsType t : setup->TransformationControlsPanels) listed = listed || t == type;
        Show(panel, "Transformation", transformer && listed);
        Show(panel, "GetOutButton", !transformer);
    }
    Show(root, "Canvas/Game/Controls/Character/OnGroundControls/GetInButton", !transformer);
}
