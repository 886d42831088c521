/*
 * Moves achiveParams towards a goal as game events arrive and pays out when the goal is met. The
 * handlers of the derived classes either go through CountToTarget or make their own test, and both
 * ways end in AchievComplite, which saves, announces and rewards. Init resets progress and sets
 * the goal, so it belongs before LoadAchiev; run afterwards it would wipe what was loaded.
 * Counting changes memory only, and the profile is written through SaveAchiev.
 */
#include "missions/Achievement.h"

#include <algorithm>

#include "foundation/BaseProfile.h"
#include "foundation/PointSoundManager.h"
#include "frontend/UIGame.h"
#include "missions/GameEventManager.h"
#include "missions/QwestCompletePanel.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/VehicleStatus.h"
#include "platform/core/Exception.h"
#include "platform/core/Serializer.h"

namespace Game::GlobalComponent::Qwest {

platform::TypeInfo& DescribeType(platform::TypeTag<Achievement::SaveLoadAchievmentStruct>) {
    using S = Achievement::SaveLoadAchievmentStruct;
    return platform::TypeBuilder<S>("Achievement+SaveLoadAchievmentStruct")
        .Struct()
        .Field("isDone", &S::isDone)
        .Field("achiveCounter", &S::achiveCounter)
        .Field("achiveTarget", &S::achiveTarget)
        .Info();
}

void Achievement::Init() { achiveParams = SaveLoadAchievmentStruct{}; }

void Achievement::SaveAchiev() { BaseProfile::StoreValue(achiveParams, achievementName); }

// With nothing stored, the current state becomes the first entry, so the goal must be set by then.
// A stored entry replaces all three fields, achiveTarget included, so a changed constant does not
// reach a profile that already holds an entry.
void Achievement::LoadAchiev() {
    if (!BaseProfile::HasKey(achievementName)) {
        SaveAchiev();
        return;
    }
    try {
        achiveParams = BaseProfile::GetValue<SaveLoadAchievmentStruct>(achievementName);
    } catch (const platform::Exception&) {
        // Init is virtual, so the fresh state carries the goal of the derived class, for instance
        // 100 for kills.
        Init();
        SaveAchiev();
    }
}

}  // namespace Game::GlobalComponent::Qwest

namespace Game::GlobalComponent::Qwest {

// The hub, banner, sound and completion panel are each skipped when absent; the save and the
// reward do not depend on them.
void Achievement::AchievComplite() {
    achiveParams.isDone = true;
    // Empty references are dropped from the list together with this achievement.
    if (GameEventManager* hub = GameEventManager::Instance())
        std::erase_if(hub->activeAchievements, [this](const platform::Ref<Achievement>& a) { return !a || a.get() == this; });
    SaveAchiev();
    if (Game::UI::UIGame* screen = Game::UI::UIGame::Instance(); screen && screen->achievmentUI) {
        platform::Transform* banner = screen->achievmentUI->transform();
        if (platform::Transform* picture = banner->Find("Picture")) {
            auto* image = picture->gameObject()->GetComponent<platform::Image>();
            if (image && achievementPicture) image->set_sprite(achievementPicture);
            // Without a picture the image object is hidden, so a sprite set by an earlier
            // achievement does not stay on the banner.
            picture->gameObject()->SetActive(achievementPicture != nullptr);
        }
        if (platform::Transform* name = banner->Find("AchevmentNameText"))
            if (auto* text = name->gameObject()->GetComponent<platform::Text>()) text->set_text(achievementName);
        screen->achievmentUI->SetActive(true);
    }
    ::Player* player = PlayerInteractionsManager::Player();
    if (PointSoundManager* sounds = PointSoundManager::Instance(); sounds && player)
        sounds->PlaySoundAtPoint(player->transform()->position(), Game::GlobalComponent::TypeOfSound::GetAchievment);
    Rewards.GiveReward();
    if (QwestCompletePanel* panel = QwestCompletePanel::InstanceOrNull()) panel->ShowCompletedQwestInfo("Achievment unlocked", Rewards);
}

// Tests after adding: with a target of 10 the tenth event completes.
void Achievement::CountToTarget() {
    ++achiveParams.achiveCounter;
    if (achiveParams.achiveCounter >= achiveParams.achiveTarget) AchievComplite();
}

void KillAchievement::Init() {
    Achievement::Init();
    achiveParams.achiveTarget = ACHIEVTARGERT;
}

// A null killer fails the cast and is not counted, and a vehicle as victim is turned away even
// when the player destroyed it.
void KillAchievement::NpcKilledEvent(const platform::Vector3&, Faction, HitEntity* victim, HitEntity* killer) {
    if (dynamic_cast<Game::Vehicle::VehicleStatus*>(victim) || !dynamic_cast<::Player*>(killer)) return;
    CountToTarget();
}

void GetStoreAchievement::Init() {
    Achievement::Init();
    achiveParams.achiveTarget = ACHIEVTARGERT;
}

void GetStoreAchievement::GetShopEvent() { CountToTarget(); }

void DieAchievment::Init() {
    Achievement::Init();
    achiveParams.achiveTarget = ACHIEVTARGERT;
}

// Tests before adding: ten deaths bring the counter to 10, and the eleventh completes without
// being counted.
void DieAchievment::PlayerDeadEvent(SuicideAchievment::DethType) {
    if (achiveParams.achiveCounter >= achiveParams.achiveTarget) AchievComplite();
    else ++achiveParams.achiveCounter;
}

void GetLevellAchievement::Init() {
    Achievement::Init();
    achiveParams.achiveTarget = ACHIEVTARGERT;
}

// The counter takes the level itself instead of growing by one. A level event of 20 stores 20, and
// the next event completes whatever level it brings.
void GetLevellAchievement::GetLevelEvent(int level) {
    if (achiveParams.achiveCounter >= achiveParams.achiveTarget) AchievComplite();
    else achiveParams.achiveCounter = level;
}

void DrownTankAchievement::VehicleDrawingEvent(DrivableVehicle* vehicle) {
    if (dynamic_cast<Game::Vehicle::DrivableTank*>(vehicle)) AchievComplite();
}

}  // namespace Game::GlobalComponent::Qwest
