#pragma once
// The upgrade screen: spends upgrade points on stat levels, gated by the player's level.
#include <string>
#include <vector>

#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "player/Stats.h"

class UpgradePanel {
public:
    std::string name;
    Game::Character::Stats::PanelsList type = Game::Character::Stats::PanelsList::none;
    platform::Ref<platform::GameObject> OnState;
    platform::Ref<platform::GameObject> OffState;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<UpgradePanel>);
};

class UpgradeElement;

class UpgradeManager : public platform::GameBehaviour {
public:
    static constexpr int MaxStatLevel = 5;

    // The registered manager, else the first in the scene.
    static UpgradeManager* Instance();

    std::vector<UpgradePanel> Panels;
    // Index: the stat's level; value: the player level needed to raise it. From the last entry's
    // player level every raise is allowed.
    std::vector<int32_t> LevelPerStatLevel;

    void Awake() override;
    void Upgrade(UpgradeElement& element);
    void UpgradeStat(UpgradeElement& element) { Upgrade(element); }
    bool EnoughLevelForStatUping(const UpgradeElement& element) const;
    void SwitchBackground(Game::Character::Stats::PanelsList type);

private:
    static platform::Ref<UpgradeManager> instance;
};

class UpgradeElement : public platform::GameBehaviour {
public:
    Game::Character::Stats::PanelsList panel = Game::Character::Stats::PanelsList::none;
    Game::Character::Stats::StatsList stat = Game::Character::Stats::StatsList::none;
    platform::Ref<platform::Image> ButtonImage;
    platform::Ref<platform::Slider> progressBar;

    void Start() override;
    void OnEnable() override;
    bool IsCanRaise() const;
    void Upgrade();
    void SwitchButton();
    void UpdateButtonImage();
};
