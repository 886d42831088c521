/*
 * Trades upgrade points for stat levels and keeps the rows of the upgrade screen in step. A row
 * forwards its clicks to the shared manager, which checks points, player level and the stat's cap,
 * saves the new level and has the player reload its stats. Rows redraw when they are enabled, when
 * the points change and after their own upgrade.
 */
#include "player/UpgradeManager.h"

#include "foundation/GameManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerManager.h"

using namespace Game::Character::Stats;

platform::Ref<UpgradeManager> UpgradeManager::instance;

UpgradeManager* UpgradeManager::Instance() {
    if (!instance) instance = platform::FindObjectOfType<UpgradeManager>();
    return instance.get();
}

void UpgradeManager::Awake() {
    if (!instance) instance = this;
}

bool UpgradeManager::EnoughLevelForStatUping(const UpgradeElement& element) const {
    if (LevelPerStatLevel.empty()) return true;
    int level = PlayerInfoManager::Level();
    if (level >= LevelPerStatLevel.back()) return true;
    int statLevel = StatsManager::GetStat(element.stat);
    // A table too short for this stat level refuses instead of reading past its end.
    if (statLevel < 0 || statLevel >= static_cast<int>(LevelPerStatLevel.size())) return false;
    // With a table of 1, 3, 6 and a player at level 4, a stat at level 1 needs 3 and may rise,
    // while one at level 2 needs 6 and may not.
    return level >= LevelPerStatLevel[static_cast<size_t>(statLevel)];
}

void UpgradeManager::Upgrade(UpgradeElement& element) {
    std::string message;
    if (PlayerInfoManager::UpgradePoints() > 0 && EnoughLevelForStatUping(element)) {
        int level = StatsManager::GetStat(element.stat);
        if (level < MaxStatLevel) {
            PlayerInfoManager::set_UpgradePoints(PlayerInfoManager::UpgradePoints() - 1);
            StatsManager::SaveStat(element.stat, level + 1);
            if (element.progressBar) element.progressBar->set_value(static_cast<float>(level + 1));
            if (PlayerManager* pm = PlayerManager::Instance())
                if (Player* player = pm->Player.get()) player->UpdateStats(true);
        } else {
            message = "max lvl for this stat";
        }
    } else {
        message = "Not enught upgrade points or not Enough Level For Stat Uping";
    }
    // Has to follow SaveStat, because IsCanRaise reads the stored level: a raise from 4 to 5 dims
    // the button here even if points remain.
    element.UpdateButtonImage();
    if (!message.empty() && Game::Managers::GameManager::ShowDebugs) platform::Debug::Log(message);
}

void UpgradeManager::SwitchBackground(PanelsList type) {
    for (auto& p : Panels) {
        bool selected = p.type == type;
        if (p.OnState) p.OnState->SetActive(selected);
        if (p.OffState) p.OffState->SetActive(!selected);
    }
}

void UpgradeElement::Start() {
    if (progressBar) progressBar->set_value(static_cast<float>(StatsManager::GetStat(stat)));
    if (PlayerInfoManager* info = PlayerInfoManager::Instance()) {
        // The counter lists outlive rows destroyed mid-scene: the listener checks its row first.
        platform::Ref<UpgradeElement> self(this);
        // Only the address is used; being static, it stays valid after Start returns.
        static const char tag = 0;
        info->AddOnValueChangedEvent(PlayerInfoType::UpgradePoints,
                                     PlayerInfoManager::OnInfoValueChanged::WithTarget(this, &tag, [self](int) {
                                         if (self) self->UpdateButtonImage();
                                     }));
    }
}

// The player's level also gates a raise, but the listener from Start follows only the points, so
// the button is worked out again whenever the row is shown.
void UpgradeElement::OnEnable() { UpdateButtonImage(); }

bool UpgradeElement::IsCanRaise() const {
    // A stat at its top level shows as not raisable, as the raise would do nothing.
    if (StatsManager::GetStat(stat) >= UpgradeManager::MaxStatLevel) return false;
    UpgradeManager* m = UpgradeManager::Instance();
    // Without a manager the level gate is skipped, though a point is still required.
    return PlayerInfoManager::UpgradePoints() > 0 && (!m || m->EnoughLevelForStatUping(*this));
}

void UpgradeElement::Upgrade() {
    if (UpgradeManager* m = UpgradeManager::Instance()) m->Upgrade(*this);
}

void UpgradeElement::SwitchButton() {
    if (UpgradeManager* m = UpgradeManager::Instance()) m->SwitchBackground(panel);
}

void UpgradeElement::UpdateButtonImage() {
    // Only the opacity changes; a dimmed button can still call Upgrade, which makes its own
    // checks.
    if (ButtonImage) ButtonImage->set_color(platform::Color(1.0f, 1.0f, 1.0f, IsCanRaise() ? 1.0f : 0.3f));
}
