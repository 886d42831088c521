/*
 * Declares one bounded integer item and one listener list per counter type, both found by the same
 * enum. Other code mostly goes through the static accessors, which forward to the single instance,
 * and uses the instance methods for boosted changes, limits and listeners. An item does the
 * arithmetic and decides when a save is due, while the manager does the storing and the telling.
 */
#pragma once
// The player's counters: money, gems, experience, level, VIP level, upgrade points and lifetime
// totals. Every change goes through here: clamped, VIP-boosted where asked, saved to the profile
// once the unsaved gain reaches the counter's threshold, and told to the listeners.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Delegate.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Scene.h"

// The numbers index the name table in ProfileName, so they should stay small and not negative. The
// profile key comes from TypeName's text, so changing that text loses the stored value. A new type
// needs an entry in AllTypes, TypeName and ItemDefaultValues.
enum class PlayerInfoType : int32_t {
    Money = 0,
    Gems = 1,
    Experience = 2,
    LvL = 3,
    VipLvL = 4,
    UpgradePoints = 5,
    AllReceivedGems = 6,
    TotalReceivedMoney = 7,
    TotalSpentMoney = 8,
    TotalTimeInGame = 9,
};

class PlayerInfoManager : public platform::GameBehaviour {
public:
    // Knows nothing of the profile: whoever stores the value after AvaibleToSave must call
    // OnValueSave, or the next change would be stored again.
    class InfoItem {
    public:
        int32_t minValue = 0;
        int32_t maxValue = 1000000;
        // Percent added per VIP level: 20 at level 5 adds 100 percent and so doubles a gain.
        float vipMultipler = 1.0f;
        int32_t changeToSave = 1;
        int32_t currentValue = 0;
        // The value at the last threshold save, or the start value before one. Full saves do not
        // move it.
        int32_t lastSavedValue = 0;
        // The change asked for, after the VIP boost but before the limits, so a gain at the
        // maximum still shows in full.
        int32_t lastValueChange = 0;

        InfoItem() = default;
        InfoItem(int32_t startValue, int32_t min, int32_t max, float vipMult, int32_t threshold)
            : minValue(min), maxValue(max), vipMultipler(vipMult), changeToSave(threshold), currentValue(startValue),
              lastSavedValue(startValue) {}
        // The copy's last-saved mark is the copied value; its last change 0.
        InfoItem(const InfoItem& o)
            : minValue(o.minValue), maxValue(o.maxValue), vipMultipler(o.vipMultipler), changeToSave(o.changeToSave),
              currentValue(o.currentValue), lastSavedValue(o.currentValue) {}
        // Unlike the copy constructor, assignment carries over the source's saved mark and last
        // change.
        InfoItem& operator=(const InfoItem& o) = default;

        int32_t Value() const { return currentValue; }
        // The difference is taken in 64 bits, where two 32-bit values cannot overflow. Going from
        // 70 to 100 records a last change of 30.
        void set_Value(int32_t value) { ChangeCurrentValue(static_cast<int64_t>(value) - currentValue, false); }
        void ChangeCurrentValue(int64_t amount, bool useVipMultipler);
        // The difference is signed. With a threshold of 1000 and a mark of 5000, 6000 is due for
        // saving but 4000 gives -1000 and is not.
        bool AvaibleToSave() const { return static_cast<int64_t>(currentValue) - lastSavedValue >= changeToSave; }
        void OnValueSave() { lastSavedValue = currentValue; }
        float GetVipMult() const { return vipMultipler; }
        int32_t GetMaxValue() const { return maxValue; }
        int32_t GetLastValueChange() const { return lastValueChange; }
    };

    using OnInfoValueChanged = platform::Delegate<void(int)>;

    static constexpr int32_t UniversalMaxValue = 1000000;
    // Lies just under the largest 32-bit value, 2147483647, so the counter still fits its field
    // when full.
    static constexpr int32_t MoneyMaxValue = 2147000000;
    static constexpr int32_t VipLvLmaxValue = 10;
    static constexpr int32_t LevelMaxValue = 50;
    static constexpr const char* SavedInfoSubstring = "PlayerInfo";
    // At the highest VIP level, 10, this adds 100 percent and doubles a money gain.
    static constexpr int32_t MoneyVipMultipler = 10;
    // At VIP level 10 this adds 200 percent, which makes three times the experience.
    static constexpr int32_t ExpVipMultipler = 20;

    static const std::map<PlayerInfoType, InfoItem>& ItemDefaultValues();
    static const std::vector<PlayerInfoType> NotClearedInfo;
    static const std::vector<PlayerInfoType>& AllTypes();
    static const char* TypeName(PlayerInfoType type);
    // The counter's profile name: the type's name followed by "PlayerInfo" (made once, kept).
    static const std::string& ProfileName(PlayerInfoType type);

    // Writing to an item here directly bypasses both the profile save and the listeners, so
    // changes belong in SetInfoValue or ChangeInfoValue.
    std::map<PlayerInfoType, InfoItem> InfoItems;
    // Called in order of registration. The lists are emptied when the menu or gameplay scene
    // unloads, so listeners must register again after the next load.
    std::map<PlayerInfoType, std::vector<OnInfoValueChanged>> infoEvents;

    static PlayerInfoManager* Instance() { return instance.get(); }

    // Over Instance; without one they read 0 and write nothing.
    static int Money() { return Get(PlayerInfoType::Money); }
    // The setters run the listeners before they return, so a caller may find other counters
    // changed as well.
    static void set_Money(int v) { Set(PlayerInfoType::Money, v); }
    static int Gems() { return Get(PlayerInfoType::Gems); }
    static void set_Gems(int v) { Set(PlayerInfoType::Gems, v); }
    static int AllRecievedGems() { return Get(PlayerInfoType::AllReceivedGems); }
    static void set_AllRecievedGems(int v) { Set(PlayerInfoType::AllReceivedGems, v); }
    static int Experience() { return Get(PlayerInfoType::Experience); }
    static void set_Experience(int v) { Set(PlayerInfoType::Experience, v); }
    static int Level() { return Get(PlayerInfoType::LvL); }
    static void set_Level(int v) { Set(PlayerInfoType::LvL, v); }
    static int VipLevel() { return Get(PlayerInfoType::VipLvL); }
    static void set_VipLevel(int v) { Set(PlayerInfoType::VipLvL, v); }
    static int UpgradePoints() { return Get(PlayerInfoType::UpgradePoints); }
    static void set_UpgradePoints(int v) { Set(PlayerInfoType::UpgradePoints, v); }
    static int TotalReceivedMoney() { return Get(PlayerInfoType::TotalReceivedMoney); }
    static void set_TotalReceivedMoney(int v) { Set(PlayerInfoType::TotalReceivedMoney, v); }
    static int TotalSpentMoney() { return Get(PlayerInfoType::TotalSpentMoney); }
    static void set_TotalSpentMoney(int v) { Set(PlayerInfoType::TotalSpentMoney, v); }
    static int TotalTimeInGame() { return Get(PlayerInfoType::TotalTimeInGame); }
    static void set_TotalTimeInGame(int v) { Set(PlayerInfoType::TotalTimeInGame, v); }

    int GetInfoValue(PlayerInfoType type) const;
    void SetInfoValue(PlayerInfoType type, int value);
    void ChangeInfoValue(PlayerInfoType type, int amount, bool useVipMultipler);
    int GetMaxValue(PlayerInfoType type) const;
    float GetVipMult(PlayerInfoType type) const;
    void AddOnValueChangedEvent(PlayerInfoType type, OnInfoValueChanged listener);
    void AddSpendMoney(int money);
    void SaveAllInfoValues();
    void SelectSky(bool night);
    // The new-game reset: every counter but the lifetime totals back to its default, gems to all
    // gems ever received.
    static void ClearPlayerInfo();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    static int Get(PlayerInfoType t) { return instance ? instance->GetInfoValue(t) : 0; }
    static void Set(PlayerInfoType t, int v) {
        if (instance) instance->SetInfoValue(t, v);
    }
    void InitInfoDictionary();
    void CallChangeEvents(PlayerInfoType type);
    void SaveRecievedGems(int value);
    void AddReceivedMoney(int value);
    void OnPausePanelOpen();
    void OnSceneLoaded(platform::Scene scene, platform::LoadSceneMode mode);
    void OnSceneUnloaded(platform::Scene scene);
    InfoItem& Item(PlayerInfoType type);

    static platform::Ref<PlayerInfoManager> instance;
    // True from Awake's subscription to OnDestroy. It stays false in a duplicate, which then has
    // nothing to remove.
    bool subscribed = false;
};
