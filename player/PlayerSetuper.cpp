/*
 * Points the scene at a new player body and builds the models it wears. SetUpManagers and SetUpUI
 * read a PlayerSetuperHelper, whose empty links FillFromBody can complete, and pass its parts to
 * the camera, the minimap and the on-screen controls. For a swapped-in body, SetUpUI also copies
 * widget links from the default body's helper, so that one must still be alive. SwitchModel and
 * SwitchTransformationModel instantiate a template at the old model's local pose and then point
 * the body's components at the result.
 */
#include "player/PlayerSetuper.h"

#include <string>

#include "camera/CameraManager.h"
#include "camera/ControlsPanelManager.h"
#include "frontend/HudLayout.h"
#include "frontend/MiniMap.h"
#include "frontend/UIGame.h"
#include "platform/anim/Animator.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Transform.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerInitializer.h"
#include "player/PlayerSetuperHelper.h"
#include "player/SuperKick.h"
#include "player/UISetUpHelper.h"
#include "player/UpgradeManager.h"
#include "vehicles/Transformer.h"
#include "weapons/WeaponController.h"

using platform::GameObject;
using platform::Transform;

namespace {

// A root given by the caller wins. The result can still be null when the scene has no UIGame, so
// callers test it again.
GameObject* UiRootOr(GameObject* uiRoot) {
    if (uiRoot) return uiRoot;
    Game::UI::UIGame* ui = Game::UI::UIGame::Instance();
    return ui ? ui->gameObject() : nullptr;
}

// Interface elements that the scene's interface does not carry are left alone.
void Show(Transform* under, const char* path, bool on) {
    // Callers pass the root or panel they looked up without testing it, so a failed lookup ends
    // here.
    if (!under) return;
    if (Transform* t = under->Find(path)) t->gameObject()->SetActive(on);
}

}  // namespace

// A link set beforehand is kept, so calling this again changes nothing that is already filled. A
// part the body lacks leaves its link null, which the set-up code tests for.
void PlayerSetuperHelper::FillFromBody() {
    if (!PlayerScript) PlayerScript = GetComponent<Player>();
    if (!WeaponController) WeaponController = GetComponent<::WeaponController>();
    if (!AnimationController) AnimationController = GetComponent<Game::Character::CharacterController::AnimationController>();
    if (!Initializer) Initializer = GetComponent<PlayerInitializer>();
}

// Without a player script nothing is touched, and the camera and minimap keep their previous
// target.
void PlayerSetuper::SetUpManagers(PlayerSetuperHelper* setup, GameObject* uiRoot) {
    if (!setup || !setup->PlayerScript) return;
    uiRoot = UiRootOr(uiRoot);
    if (CameraManager* cm = CameraManager::Instance()) cm->SetCameraTarget(setup->PlayerScript->transform());
    if (MiniMap* map = MiniMap::Instance()) map->Target = setup->PlayerScript->gameObject();
    // The upgrade panels are replaced only when the root, its UISetUpHelper and the UpgradeManager
    // all exist; otherwise the manager keeps the panels it had.
    if (uiRoot)
        if (auto* helper = uiRoot->GetComponent<UISetUpHelper>())
            if (UpgradeManager* upgrades = UpgradeManager::Instance()) upgrades->Panels = helper->Panels;
}

// A missing helper or template returns null before the old model is touched. A null oldModel is
// allowed: the new one then gets no parent or pose here.
GameObject* PlayerSetuper::SwitchTransformationModel(PlayerSetuperHelper* setup, GameObject* modelTemplate, GameObject* oldModel) {
    if (!setup || !modelTemplate) return nullptr;
    GameObject* model = platform::Instantiate(modelTemplate);
    if (oldModel) {
        Transform* at = oldModel->transform();
        model->transform()->SetParent(at->parent(), false);
        model->transform()->set_localPosition(at->localPosition());
        model->transform()->set_localRotation(at->localRotation());
        model->transform()->set_localScale(at->localScale());
    }
    // The argument true takes in inactive children, so parts hidden in the template get the same
    // shadow settings.
    for (auto* r : model->GetComponentsInChildren<platform::SkinnedMeshRenderer>(true)) {
        r->shadowCastingMode = platform::ShadowCastingMode::On;
        r->receiveShadows = false;
    }
    model->SetActive(false);
    // The robot is linked to the new model before the old one is destroyed, so it is not left
    // holding the old one.
    if (auto* robot = setup->GetComponent<::Transformer>()) robot->transformationModel = model;
    if (oldModel) platform::Object::Destroy(oldModel);
    return model;
}

// Widget links are copied only for a body other than the default. The transformation, get-in and
// get-out elements are set for the default body too, so restoring it also puts those right.
void PlayerSetuper::SetUpUI(PlayerSetuperHelper* setup, PlayerSetuperHelper* defaultSetup, GameObject* uiRoot) {
    if (!setup) return;
    uiRoot = UiRootOr(uiRoot);
    Player* body = setup->PlayerScript.get();
    Player* def = defaultSetup ? defaultSetup->PlayerScript.get() : nullptr;
    // A swapped-in body takes the hero's interface: the ammunition text and weapon picture, the kick
    // prompt, the power buttons (shown as the body's powers say) and the health and stamina bars.
    if (defaultSetup && setup != defaultSetup) {
        ::WeaponController* weapons = setup->WeaponController.get();
        const ::WeaponController* defWeapons = defaultSetup->WeaponController.get();
        if (weapons && defWeapons) {
            weapons->AmmoText = defWeapons->AmmoText;
            weapons->WeaponImage = defWeapons->WeaponImage;
        }
        SuperKick* kick = body ? body->GetComponentInChildren<SuperKick>(true) : nullptr;
        const SuperKick* defKick = def ? def->GetComponentInChildren<SuperKick>(true) : nullptr;
        if (kick && defKick) kick->SuperKickButton = defKick->SuperKickButton;
        auto* motor = setup->AnimationController.get();
        const auto* defMotor = defaultSetup->AnimationController.get();
        if (motor && defMotor) {
            motor->SprintButton = defMotor->SprintButton;
            motor->ShootRopeButtons = defMotor->ShootRopeButtons;
            motor->FlyInputs = defMotor->FlyInputs;
            // After the copy both motors link the same button objects, so the body's Rope and
            // SuperFly flags decide whether those shared buttons show.
            for (auto& b : motor->ShootRopeButtons)
                if (GameObject* go = b.get()) go->SetActive(setup->Rope);
            for (auto& b : motor->FlyInputs)
                if (GameObject* go = b.get()) go->SetActive(setup->SuperFly);
        }
    }
    // Compares players rather than helpers, so two helpers that name the same player copy nothing.
    if (body && def && body != def) {
        body->Health.StatDisplay = def->Health.StatDisplay;
        body->stats.stamina.StatDisplay = def->stats.stamina.StatDisplay;
    }
    // A body counts as a transformer here when its helper lists at least one panel; Player's own
    // flag is not consulted.
    const bool transformer = !setup->TransformationControlsPanels.empty();
    Transform* root = uiRoot ? uiRoot->transform() : nullptr;
    Show(root, "Canvas/Game/Controls/Character/OnGroundControls/Transformation", transformer);
    ControlsPanelManager* panels = ControlsPanelManager::Instance();
    // With only Car listed, the Car panel shows "Transformation", the others hide it, and
    // "GetOutButton" is hidden on all of them. With an empty list it is the reverse: no
    // "Transformation", and "GetOutButton" everywhere. The repeated Mech entry just sets the same
    // state twice.
    for (ControlsType type : allControlsPanels) {
        Transform* panel = panels ? panels->GetControlPanel(type) : nullptr;
        bool listed = false;
        for (ControlsType t : setup->TransformationControlsPanels) listed = listed || t == type;
        Show(panel, "Transformation", transformer && listed);
        Show(panel, "GetOutButton", !transformer);
    }
    Show(root, "Canvas/Game/Controls/Character/OnGroundControls/GetInButton", !transformer);
    // The desktop's twin of the transformation buttons: F transforms.
    Show(root, (std::string("Canvas/") + HudLayout::RootName + "/HudPanel/" + HudLayout::TransformName).c_str(), transformer);
}

namespace {

// Path from the model's root down to the hand bone. Both models must name their bones this way, or
// the lookup fails and the holder is not moved.
constexpr const char* kRightHand =
    "metarig/mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:RightShoulder/mixamorig:RightArm/"
    "mixamorig:RightForeArm/mixamorig:RightHand";
constexpr const char* kLeftHand =
    "metarig/mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:LeftShoulder/mixamorig:LeftArm/"
    "mixamorig:LeftForeArm/mixamorig:LeftHand";

// The holder keeps its pose relative to the hand.
void MoveHolder(Transform* from, Transform* to, const char* hand, const char* holder) {
    if (!from || !to) return;
    Transform* oldHand = from->Find(hand);
    Transform* newHand = to->Find(hand);
    Transform* h = oldHand ? oldHand->Find(holder) : nullptr;
    // Tested before anything moves: if the holder or the new hand is missing, the holder stays on
    // the old model.
    if (!h || !newHand) return;
    h->SetParent(newHand, false);
}

}  // namespace

// The old model is left in the scene for the caller to remove, and only after this returns:
// removed earlier, it would take the weapon and hook holders with it. A null setup still yields a
// posed model, with no component linked to it.
GameObject* PlayerSetuper::SwitchModel(PlayerSetuperHelper* setup, GameObject* modelTemplate, GameObject* oldModel) {
    if (!modelTemplate || !oldModel) return nullptr;
    Transform* old = oldModel->transform();
    GameObject* model = platform::Instantiate(modelTemplate, old->parent(), false);
    if (!model) return nullptr;
    Transform* t = model->transform();
    t->set_localPosition(old->localPosition());
    t->set_localRotation(old->localRotation());
    t->set_localScale(old->localScale());
    MoveHolder(old, t, kRightHand, "WeaponsPlaceholder");
    MoveHolder(old, t, kRightHand, "HookPlaceholder");
    MoveHolder(old, t, kLeftHand, "LeftWeaponsPlaceholder");
    // Our renderer has no motion vectors to switch off.
    for (platform::SkinnedMeshRenderer* r : model->GetComponentsInChildren<platform::SkinnedMeshRenderer>(true)) {
        r->shadowCastingMode = platform::ShadowCastingMode::On;
        r->receiveShadows = false;
        r->lightProbeUsage = platform::LightProbeUsage::Off;
        r->reflectionProbeUsage = platform::ReflectionProbeUsage::Off;
    }
    auto* motor = setup ? setup->AnimationController.get() : nullptr;
    if (motor) motor->CharacterModel = model;
    // A transformer walks as the new model.
    if (setup && setup->PlayerScript)
        if (auto* transformer = setup->PlayerScript->GetComponent<Transformer>()) transformer->robotModel = model;
    // The body's animator takes the new model's bone map.
    platform::Animator* body = motor ? motor->MainAnimator.get() : nullptr;
    // Without an animator linked on the motor, the one on the player's own object is used.
    if (!body && setup && setup->PlayerScript) body = setup->PlayerScript->GetComponent<platform::Animator>();
    if (body)
        if (auto* own = model->GetComponentInChildren<platform::Animator>(true); own && own != body && own->humanoidMap()) {
            // The map has to be in place before Rebind, which makes the animator look up its bones
            // again.
            body->set_humanoidMap(own->humanoidMap());
            body->Rebind();
        }
    return model;
}
