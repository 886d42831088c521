/*
 * Keeps the player's counters in a map of clamped items and carries a change through one path: the
 * value is altered, written to the profile when enough has been gained, then passed to the
 * counter's listeners. Awake loads the items from the profile, and Start then lays the plain
 * settings value over the money. While the menu or gameplay scene is loaded, two of the manager's
 * own methods listen to gems and money and feed the received totals. Losses and small gains reach
 * the profile through the full saves at pause, scene unload and quit.
 */
#include "player/PlayerInfoManager.h"

#include <algorithm>
#include <limits>

#include "foundation/BaseProfile.h"
#include "frontend/UIGame.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "player/PlayerManager.h"
#include "weapons/WeaponController.h"

using platform::Delegate;

platform::Ref<PlayerInfoManager> PlayerInfoManager::instance;

namespace {
// The scenes whose interfaces listen to the counters.
constexpr const char* MenuScene = "Menu";
constexpr const char* GamePlayScene = "GamePlay";
}  // namespace

// ClearPlayerInfo writes these to the profile first and skips them when it wipes the rest. A type
// left out of this list is reset with a new game.
const std::vector<PlayerInfoType> PlayerInfoManager::NotClearedInfo = {
    PlayerInfoType::AllReceivedGems, PlayerInfoType::TotalReceivedMoney, PlayerInfoType::TotalSpentMoney,
    PlayerInfoType::TotalTimeInGame};

// Loading, clearing and naming all walk this list. A type missing here would not be read from the
// profile at Awake, and its item would be made with class defaults on its first change.
const std::vector<PlayerInfoType>& PlayerInfoManager::AllTypes() {
    static const std::vector<PlayerInfoType> all = {
        PlayerInfoType::Money,         PlayerInfoType::Gems,           PlayerInfoType::Experience,
        PlayerInfoType::LvL,           PlayerInfoType::VipLvL,         PlayerInfoType::UpgradePoints,
        PlayerInfoType::AllReceivedGems, PlayerInfoType::TotalReceivedMoney, PlayerInfoType::TotalSpentMoney,
        PlayerInfoType::TotalTimeInGame};
    return all;
}

const char* PlayerInfoManager::TypeName(PlayerInfoType type) {
    switch (type) {
        case PlayerInfoType::Money: return "Money";
        case PlayerInfoType::Gems: return "Gems";
        case PlayerInfoType::Experience: return "Experience";
        case PlayerInfoType::LvL: return "LvL";
        case PlayerInfoType::VipLvL: return "VipLvL";
        case PlayerInfoType::UpgradePoints: return "UpgradePoints";
        case PlayerInfoType::AllReceivedGems: return "AllReceivedGems";
        case PlayerInfoType::TotalReceivedMoney: return "TotalReceivedMoney";
        case PlayerInfoType::TotalSpentMoney: return "TotalSpentMoney";
        case PlayerInfoType::TotalTimeInGame: return "TotalTimeInGame";
    }
    return "";
}

const std::string& PlayerInfoManager::ProfileName(PlayerInfoType type) {
    // Made once, so that a counter's save in play takes no memory for its name.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (PlayerInfoType t : AllTypes()) {
            const size_t i = static_cast<size_t>(t);
            // Enum values serve as indices, so a gap between them would be filled with the bare
            // suffix.
            if (all.size() <= i) all.resize(i + 1, SavedInfoSubstring);
            all[i] = std::string(TypeName(t)) + SavedInfoSubstring;
        }
        return all;
    }();
    static const std::string unnamed = SavedInfoSubstring;
    // A negative enum value becomes a huge index here and so ends at the unnamed string as well.
    const auto i = static_cast<size_t>(type);
    return i < names.size() ? names[i] : unnamed;
}

// The arguments are start, minimum, maximum, VIP percent per level and save threshold. With
// money's threshold of 1000 and 5000 last saved, 5999 is not yet written and 6000 is. Level starts
// at its minimum of 1, and TotalSpentMoney is the one counter whose range goes below zero.
const std::map<PlayerInfoType, PlayerInfoManager::InfoItem>& PlayerInfoManager::ItemDefaultValues() {
    static const std::map<PlayerInfoType, InfoItem> defaults = {
        {PlayerInfoType::Money, InfoItem(0, 0, MoneyMaxValue, MoneyVipMultipler, 1000)},
        {PlayerInfoType::Gems, InfoItem(0, 0, UniversalMaxValue, 1, 1)},
        {PlayerInfoType::Experience, InfoItem(0, 0, UniversalMaxValue, ExpVipMultipler, 1000)},
        {PlayerInfoType::LvL, InfoItem(1, 1, LevelMaxValue, 1, 1)},
        {PlayerInfoType::VipLvL, InfoItem(0, 0, VipLvLmaxValue, 1, 1)},
        {PlayerInfoType::UpgradePoints, InfoItem(0, 0, UniversalMaxValue, 1, 1)},
        {PlayerInfoType::AllReceivedGems, InfoItem(0, 0, UniversalMaxValue, 1, 1)},
        {PlayerInfoType::TotalReceivedMoney, InfoItem(0, 0, UniversalMaxValue, 1, 1)},
        {PlayerInfoType::TotalSpentMoney, InfoItem(0, -UniversalMaxValue, UniversalMaxValue, 0, 1000)},
        {PlayerInfoType::TotalTimeInGame, InfoItem(0, 0, UniversalMaxValue, 1, 1)},
    };
    return defaults;
}

// With the boost on, the VIP level adds a percentage. For money at VIP 3, a gain of 500 gives 10 *
// 3 = 30, times 500 = 15000, over 100 = 150, plus 500 = 650. A negative amount is enlarged in the
// same way, so -500 becomes -650.
void PlayerInfoManager::InfoItem::ChangeCurrentValue(int64_t amount, bool useVipMultipler) {
    if (useVipMultipler) {
        // Single precision in this order, truncated toward zero, as the rewards were tuned.
        float bonus = vipMultipler * static_cast<float>(PlayerInfoManager::VipLevel());
        bonus = bonus * static_cast<float>(amount);
        bonus = bonus / 100.0f;
        bonus = bonus + static_cast<float>(amount);
        bonus = std::trunc(bonus);
        // The bounds keep the float inside the 64-bit range, outside which the cast would be
        // undefined.
        amount = static_cast<int64_t>(std::clamp(static_cast<double>(bonus), -9.0e15, 9.0e15));
    }
    // Wide arithmetic: a large gain saturates at the maximum instead of wrapping below the minimum.
    lastValueChange = static_cast<int32_t>(
        std::clamp<int64_t>(amount, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    // Money at 2146999900 plus 500 comes to 2147000400 here and is cut to the maximum of
    // 2147000000, while lastValueChange still says 500.
    int64_t v = static_cast<int64_t>(currentValue) + amount;
    v = std::min<int64_t>(v, maxValue);
    v = std::max<int64_t>(v, minValue);
    currentValue = static_cast<int32_t>(v);
}

// An unknown type gets an item with class defaults. References into a std::map survive later
// insertions, so CallChangeEvents may hold one while listeners touch other counters.
PlayerInfoManager::InfoItem& PlayerInfoManager::Item(PlayerInfoType type) {
    auto it = InfoItems.find(type);
    if (it == InfoItems.end()) it = InfoItems.emplace(type, InfoItem()).first;
    return it->second;
}

// Looks up without inserting, so reading a type that has no item gives 0 and leaves the map as it
// was.
int PlayerInfoManager::GetInfoValue(PlayerInfoType type) const {
    auto it = InfoItems.find(type);
    return it == InfoItems.end() ? 0 : it->second.currentValue;
}

// The new value is turned into a difference, which the gem and money listeners later read back.
// Setting an equal value still calls the listeners, with a change of 0.
void PlayerInfoManager::SetInfoValue(PlayerInfoType type, int value) {
    Item(type).set_Value(value);
    CallChangeEvents(type);
}

void PlayerInfoManager::ChangeInfoValue(PlayerInfoType type, int amount, bool useVipMultipler) {
    Item(type).ChangeCurrentValue(amount, useVipMultipler);
    CallChangeEvents(type);
}

int PlayerInfoManager::GetMaxValue(PlayerInfoType type) const {
    auto it = InfoItems.find(type);
    return it == InfoItems.end() ? InfoItem().maxValue : it->second.maxValue;
}

// Gives the whole bonus in percent, the factor ChangeCurrentValue uses before dividing by 100:
// money at VIP 3 answers 30.
float PlayerInfoManager::GetVipMult(PlayerInfoType type) const {
    auto it = InfoItems.find(type);
    float mult = it == InfoItems.end() ? InfoItem().vipMultipler : it->second.vipMultipler;
    return mult * static_cast<float>(GetInfoValue(PlayerInfoType::VipLvL));
}

// Duplicates are not filtered, so a listener added twice is called twice per change.
void PlayerInfoManager::AddOnValueChangedEvent(PlayerInfoType type, OnInfoValueChanged listener) {
    infoEvents[type].push_back(std::move(listener));
}

// Adds the amount as given, so a negative one lowers the total. The sum is made in 64 bits and
// narrowed after clamping, then the item applies its own tighter limits.
void PlayerInfoManager::AddSpendMoney(int money) {
    set_TotalSpentMoney(static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(TotalSpentMoney()) + money,
                                                             std::numeric_limits<int32_t>::min(),
                                                             std::numeric_limits<int32_t>::max())));
}

void PlayerInfoManager::CallChangeEvents(PlayerInfoType type) {
    InfoItem& item = Item(type);
    // Only a gain since the last mark can pass this test. After a loss the old mark stays, so
    // money saved at 5000 and spent down to 4800 must reach 6000 before it is stored from here.
    if (item.AvaibleToSave()) {
        BaseProfile::StoreValue<int>(item.currentValue, ProfileName(type));
        item.OnValueSave();
    }
    auto it = infoEvents.find(type);
    if (it == infoEvents.end()) return;
    // A listener may register more listeners; those hear from the next change. The list may grow
    // (and move) while one runs, so each is called from a copy of its own, not from a copy of the
    // list, which would take memory at every change.
    std::vector<OnInfoValueChanged>& listeners = it->second;
    const size_t count = listeners.size();
    // Read once, so listeners later in the list get the same value even if an earlier one changes
    // this counter again.
    const int value = item.currentValue;
    // The count was fixed before the loop, and the second bound stops it if a listener causes the
    // list to be cleared.
    for (size_t i = 0; i < count && i < listeners.size(); ++i) {
        OnInfoValueChanged listener = listeners[i];
        if (listener) listener(value);
    }
}

// Stores the counters whatever their thresholds, which is how losses get saved. The last-saved
// marks are not moved, so threshold saves go on counting from their own last write.
void PlayerInfoManager::SaveAllInfoValues() {
    if (instance.get() != this) return;
    for (auto& [type, item] : InfoItems) BaseProfile::StoreValue<int>(item.currentValue, ProfileName(type));
}

void PlayerInfoManager::SelectSky(bool) { platform::Debug::Log("NightMode"); }

// Sets the items directly, without CallChangeEvents, so loading neither wakes listeners nor writes
// to the profile.
void PlayerInfoManager::InitInfoDictionary() {
    const auto& defaults = ItemDefaultValues();
    for (PlayerInfoType type : AllTypes()) {
        auto d = defaults.find(type);
        InfoItem templ = d != defaults.end() ? d->second : InfoItem();
        // The last-saved mark stays at the default even after the stored value is set. Money
        // loaded as 5000 therefore has a gain of 5000 against a mark of 0, and its next change is
        // written at once.
        InfoItems.insert_or_assign(type, InfoItem(templ));
        InfoItem& item = InfoItems.at(type);
        int stored = BaseProfile::ResolveValue<int>(ProfileName(type), templ.currentValue);
        // Passing through the limits corrects a stored value out of range: a level of 60 loads as
        // 50, and 0 as 1.
        item.set_Value(stored);
    }
}

void PlayerInfoManager::ClearPlayerInfo() {
    // The kept totals are re-read below; a total that only fell (money spent) was never written.
    if (instance)
        for (PlayerInfoType type : NotClearedInfo)
            BaseProfile::StoreValue<int>(instance->GetInfoValue(type), ProfileName(type));
    for (PlayerInfoType type : AllTypes())
        if (std::find(NotClearedInfo.begin(), NotClearedInfo.end(), type) == NotClearedInfo.end())
            BaseProfile::ClearValue(ProfileName(type));
    // Read from the profile, so the reset works without an instance too. With 120 gems received
    // and 15 left, the new game starts with 120.
    int gems = BaseProfile::ResolveValue<int>(ProfileName(PlayerInfoType::AllReceivedGems), 0);
    BaseProfile::StoreValue<int>(gems, ProfileName(PlayerInfoType::Gems));
    if (instance) instance->InitInfoDictionary();
}

// Listener on gems. It ignores the value passed and uses the size of the change: going from 10 to
// 25 adds 15 to the lifetime total, while spending adds nothing.
void PlayerInfoManager::SaveRecievedGems(int) {
    int change = Item(PlayerInfoType::Gems).lastValueChange;
    if (change > 0) set_AllRecievedGems(AllRecievedGems() + change);
}

// Listener on money, working like the one on gems. The sum is bounded before the cast to int, and
// the total's item then applies its lower maximum.
void PlayerInfoManager::AddReceivedMoney(int) {
    int change = Item(PlayerInfoType::Money).lastValueChange;
    if (change >= 0)
        set_TotalReceivedMoney(static_cast<int>(std::min<int64_t>(static_cast<int64_t>(TotalReceivedMoney()) + change,
                                                                  std::numeric_limits<int32_t>::max())));
}

void PlayerInfoManager::OnPausePanelOpen() { SaveAllInfoValues(); }

void PlayerInfoManager::Awake() {
    // A second manager leaves before it subscribes or loads, so the first keeps its listeners and
    // values across scene loads.
    if (instance && instance.get() != this) {
        platform::Object::Destroy(gameObject());
        return;
    }
    instance = this;
    platform::SceneManager::sceneLoaded.Add(Delegate<void(platform::Scene, platform::LoadSceneMode)>::Bind(this, &PlayerInfoManager::OnSceneLoaded));
    platform::SceneManager::sceneUnloaded.Add(Delegate<void(platform::Scene)>::Bind(this, &PlayerInfoManager::OnSceneUnloaded));
    subscribed = true;
    InitInfoDictionary();
    platform::Object::KeepAcrossLoads(gameObject());
}

void PlayerInfoManager::Start() {
    // set_Money works on the instance, so without this check a duplicate would overwrite the
    // counter of the manager in use.
    if (instance.get() != this) return;
    // The plain mirror, written by the pause utility, the respawn fee and the store packs, wins.
    set_Money(platform::SettingsStore::GetInt("Money", 0));
}

void PlayerInfoManager::OnDestroy() {
    if (subscribed) {
        platform::SceneManager::sceneLoaded.Remove(Delegate<void(platform::Scene, platform::LoadSceneMode)>::Bind(this, &PlayerInfoManager::OnSceneLoaded));
        platform::SceneManager::sceneUnloaded.Remove(Delegate<void(platform::Scene)>::Bind(this, &PlayerInfoManager::OnSceneUnloaded));
        subscribed = false;
    }
    // A duplicate being destroyed must leave the reference to the first manager alone.
    if (instance.get() == this) instance = nullptr;
}

// Paired with OnSceneUnloaded, which empties the lists. Without that clearing, another load would
// register the same two methods again and a gain would be counted twice.
void PlayerInfoManager::OnSceneLoaded(platform::Scene scene, platform::LoadSceneMode) {
    const std::string name = scene.name();
    if (name != MenuScene && name != GamePlayScene) return;
    AddOnValueChangedEvent(PlayerInfoType::Gems, OnInfoValueChanged::Bind(this, &PlayerInfoManager::SaveRecievedGems));
    AddOnValueChangedEvent(PlayerInfoType::Money, OnInfoValueChanged::Bind(this, &PlayerInfoManager::AddReceivedMoney));
    if (name == GamePlayScene)
        if (Game::UI::UIGame* ui = Game::UI::UIGame::Instance())
            ui->OnPausePanelOpen.Add(Delegate<void()>::Bind(this, &PlayerInfoManager::OnPausePanelOpen));
}

void PlayerInfoManager::OnSceneUnloaded(platform::Scene scene) {
    const std::string name = scene.name();
    if (name != MenuScene && name != GamePlayScene) return;
    // Drops the scene's own listeners along with the manager's, since their objects may go with
    // the scene. The map entries stay, only their lists become empty.
    for (auto& [type, list] : infoEvents) list.clear();
    SaveAllInfoValues();
}

void PlayerInfoManager::OnApplicationPause(bool paused) {
    if (paused) SaveAllInfoValues();
}

void PlayerInfoManager::OnApplicationQuit() {
    // The weapons are shut down before the save, so that a counter change made on the way is still
    // stored.
    if (PlayerManager* pm = PlayerManager::Instance())
        if (WeaponController* wc = pm->DefaultWeaponController.get()) wc->Deinitialization();
    SaveAllInfoValues();
}
