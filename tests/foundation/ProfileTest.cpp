// The profile store: typed values under "v1_3_" keys, the array scheme, the settings and the two
// progress resets.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "economy/WeaponNameList.h"
#include "foundation/BaseProfile.h"
#include "foundation/VerdanSerializier.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace profiletest {

// The type name and the field names and their order below appear word for word in the stored text,
// so a change to any of them changes what the tests compare.
struct AchievementState {
    bool isDone = false;
    int achiveCounter = 0;
    int achiveTarget = 0;
    // A friend defined in the class is found through the TypeTag argument, so the descriptor needs
    // no entry in a central list.
    friend platform::TypeInfo& DescribeType(platform::TypeTag<AchievementState>) {
        return platform::TypeBuilder<AchievementState>("ProfileTest.Achievement+SaveLoadAchievmentStruct")
            .Struct()
            .Field("isDone", &AchievementState::isDone)
            .Field("achiveCounter", &AchievementState::achiveCounter)
            .Field("achiveTarget", &AchievementState::achiveTarget)
            .Info();
    }
};

struct LoadoutRecord {
    platform::Dictionary<std::string, int> Weapons;
    platform::Dictionary<std::string, int> Skin;
    // Starts with three zeros, so a test can tell a list that was replaced on reading from one
    // that was filled in place.
    std::vector<int> ActiveSuperpowers = std::vector<int>(3, 0);
    friend platform::TypeInfo& DescribeType(platform::TypeTag<LoadoutRecord>) {
        return platform::TypeBuilder<LoadoutRecord>("ProfileTest.Loadout")
            .Field("Weapons", &LoadoutRecord::Weapons)
            .Field("Skin", &LoadoutRecord::Skin)
            .Field("ActiveSuperpowers", &LoadoutRecord::ActiveSuperpowers)
            .Info();
    }
};

}  // namespace profiletest

namespace {

using platform::SettingsStore;
using namespace profiletest;

// Gives each test an empty store in memory and a log capture. Stored, Put and Has go to the store
// directly, past BaseProfile, so the tests see and plant the exact text.
class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept in memory, so a run neither reads nor changes a store on disk. It is emptied as
        // well, so nothing from an earlier test is left.
        SettingsStore::OpenInMemory();
        SettingsStore::DeleteAll();
    }
    void TearDown() override { SettingsStore::DeleteAll(); }

    // Adds the prefix itself. The fallback text makes a missing key differ from one that holds an
    // empty string.
    static std::string Stored(const std::string& name) { return SettingsStore::GetString("v1_3_" + name, "<absent>"); }
    static void Put(const std::string& name, const std::string& text) { SettingsStore::SetString("v1_3_" + name, text); }
    // Takes the full key, prefix included, unlike BaseProfile::HasKey, which adds the prefix.
    static bool Has(const std::string& key) { return SettingsStore::HasKey(key); }

    platform::LogCapture log;
};

// A plain value is wrapped as $content with its $type, and an enum is written by name. A record
// has its fields at the top level with $type after them.
TEST_F(Profile, StoredValuesAreTypedText) {
    BaseProfile::StoreValue(3, "Count");
    BaseProfile::StoreValue(true, "Flag");
    BaseProfile::StoreValue(Game::Shop::WeaponNameList::Glock, "Weapon");
    BaseProfile::StoreValue(AchievementState{false, 3, 10}, "Achievement");
    EXPECT_EQ(Stored("Count"), R"({"$content":3,"$type":"System.Int32"})");
    EXPECT_EQ(Stored("Flag"), R"({"$content":true,"$type":"System.Boolean"})");
    EXPECT_EQ(Stored("Weapon"), R"({"$content":"Glock","$type":"Game.Shop.WeaponNameList"})");
    EXPECT_EQ(Stored("Achievement"),
              R"({"isDone":false,"achiveCounter":3,"achiveTarget":10,"$type":"ProfileTest.Achievement+SaveLoadAchievmentStruct"})");
    EXPECT_EQ(SettingsStore::GetString("Count", "<absent>"), "<absent>");  // the prefix is never left out

    EXPECT_EQ(BaseProfile::ResolveValue(std::string("Count"), 0), 3);
    // The default differs from the stored value, so a read that fell back to it would be noticed.
    EXPECT_EQ(BaseProfile::ResolveValue("Weapon", Game::Shop::WeaponNameList::None), Game::Shop::WeaponNameList::Glock);
    EXPECT_EQ(BaseProfile::GetValue<AchievementState>("Achievement").achiveTarget, 10);
}

TEST_F(Profile, RecordsAndDictionariesRoundTrip) {
    LoadoutRecord loadout;
    loadout.Weapons["WeaponSlot0"] = 12;
    // A zero must come back as an entry and not be dropped as if it were unset.
    loadout.Skin["HeadID"] = 0;
    loadout.Skin["BodyID"] = 31;
    loadout.ActiveSuperpowers = {5, 0, 7};
    BaseProfile::StoreValue(loadout, "Loadout");
    LoadoutRecord back = BaseProfile::ResolveValueWitoutDefault<LoadoutRecord>("Loadout");
    EXPECT_EQ(back.Weapons, loadout.Weapons);
    EXPECT_EQ(back.Skin, loadout.Skin);
    EXPECT_EQ(back.ActiveSuperpowers, loadout.ActiveSuperpowers);

    platform::Dictionary<int, int> counts{{4, 1}, {9, 3}};
    BaseProfile::StoreValue(counts, "Counts");
    EXPECT_EQ(BaseProfile::GetValue<decltype(counts)>("Counts"), counts);
    // The same text read into another dictionary type of the same name.
    std::map<int, int> sorted = BaseProfile::GetValue<std::map<int, int>>("Counts");
    // The inner parentheses keep the commas of the braces and template arguments from being taken
    // as separate macro arguments.
    EXPECT_EQ(sorted, (std::map<int, int>{{4, 1}, {9, 3}}));

    platform::Dictionary<std::string, bool> done{{"Steal a car 2", true}};
    BaseProfile::StoreValue(done, "QwestStatus");
    EXPECT_TRUE((BaseProfile::GetValue<platform::Dictionary<std::string, bool>>("QwestStatus").at("Steal a car 2")));
}

TEST_F(Profile, ResolveWritesTheDefaultBack) {
    // Has the record's type described before its name is met in a text. Without it the last row
    // below would fail for an unknown type name, as the second does, and the case of a record read
    // as a bool would not be tested.
    platform::TypeOf<LoadoutRecord>();
    EXPECT_EQ(BaseProfile::ResolveValue("Absent", 7), 7);
    EXPECT_EQ(Stored("Absent"), R"({"$content":7,"$type":"System.Int32"})");

    struct Case {
        const char* stored;
    } unreadable[] = {
        {"not json"},                                          // malformed text
        {R"({"$content":1,"$type":"Game.NotRegistered"})"},  // a type name outside the registry
        {"null"},
        {R"({"$content":"yes","$type":"System.String"})"},   // a string that is no bool
        {R"({"x":1,"$type":"ProfileTest.Loadout"})"},        // a record is no bool
    };
    // Each row overwrites the good value that the row before left behind. The default is true
    // because false is what an empty bool would give as well.
    for (const Case& c : unreadable) {
        Put("Flag", c.stored);
        EXPECT_TRUE(BaseProfile::ResolveValue("Flag", true)) << c.stored;
        EXPECT_EQ(Stored("Flag"), R"({"$content":true,"$type":"System.Boolean"})") << c.stored;
    }
}

// The defaults passed here differ from the expected results, so each line shows a real conversion:
// 3 becomes 3.0, true and "3", and " 12 " is read as 12 in spite of the spaces.
TEST_F(Profile, StoredValuesConvertToTheTypeAsked) {
    BaseProfile::StoreValue(3, "N");
    EXPECT_EQ(BaseProfile::ResolveValue("N", 0.0), 3.0);
    EXPECT_TRUE(BaseProfile::ResolveValue("N", false));
    EXPECT_EQ(BaseProfile::ResolveValue<std::string>("N", ""), "3");
    BaseProfile::StoreValue(std::string(" 12 "), "S");
    EXPECT_EQ(BaseProfile::ResolveValue("S", 0), 12);
    BaseProfile::StoreValue(2.5, "D");
    EXPECT_EQ(BaseProfile::ResolveValue("D", 0), 2);  // half to even
    BaseProfile::StoreValue(std::string("True"), "B");
    EXPECT_TRUE(BaseProfile::ResolveValue("B", false));
    BaseProfile::StoreValue(Game::Shop::WeaponNameList::Uzi, "E");
    // The stored text holds the name "Uzi", and reading it as an int gives the number of that enum
    // value.
    EXPECT_EQ(BaseProfile::ResolveValue("E", 0), 17);
    // Nothing in the stored text changed.
    EXPECT_EQ(Stored("N"), R"({"$content":3,"$type":"System.Int32"})");
    EXPECT_EQ(Stored("S"), R"({"$content":" 12 ","$type":"System.String"})");
}

// On failure the type's empty value comes back, 0 or false. The stored text stays as it was, so a
// damaged value is not lost by being read.
TEST_F(Profile, ReadWithoutDefaultNeverWrites) {
    Put("Broken", "{");
    EXPECT_EQ(BaseProfile::ResolveValueWitoutDefault<int>("Broken"), 0);
    EXPECT_EQ(Stored("Broken"), "{");
    // The message gives the full key with its prefix.
    EXPECT_TRUE(log.Contains(platform::LogType::Log, "BaseProfile: Error loading value with key = v1_3_Broken"));

    log.Clear();
    Put("Text", R"({"$content":"abc","$type":"System.String"})");
    EXPECT_EQ(BaseProfile::ResolveValueWitoutDefault<int>("Text"), 0);
    EXPECT_EQ(log.Entries().size(), 0u);  // a conversion failure is not a parse error
    EXPECT_EQ(BaseProfile::ResolveValueWitoutDefault<std::string>("Text"), "abc");
    EXPECT_FALSE(BaseProfile::ResolveValueWitoutDefault<bool>("Missing"));
    EXPECT_FALSE(Has("v1_3_Missing"));
}

// A missing key, a stored null, malformed text and a text that is no number all end in the same
// exception, so a caller has one type to catch.
TEST_F(Profile, GetValueRaisesWhenNothingIsReadable) {
    Put("Null", "null");
    Put("Broken", "[1,");
    Put("Text", R"({"$content":"abc","$type":"System.String"})");
    for (const char* name : {"Missing", "Null", "Broken", "Text"})
        EXPECT_THROW(BaseProfile::GetValue<int>(name), BaseProfile::NullValueStoredExeption) << name;
    // The failed read leaves the key absent, where ResolveValue would have stored a default.
    EXPECT_EQ(Stored("Missing"), "<absent>");
    Put("Five", R"({"$content":5,"$type":"System.Int32"})");
    // Stored as a 32-bit int and read as a long: a different number type is converted and is no
    // error.
    EXPECT_EQ(BaseProfile::GetValue<long>("Five"), 5);
}

// An empty box gives 0 for an int but no value for an optional, so the optional form is the one
// that can tell "nothing" from zero. A record has no conversion to a number and raises.
TEST_F(Profile, ToConvertsAReadValue) {
    EXPECT_EQ(BaseProfile::To<int>(platform::Box()), 0);
    EXPECT_EQ(BaseProfile::To<std::optional<int>>(platform::Box::From(4.0)), 4);
    EXPECT_EQ(BaseProfile::To<std::optional<int>>(platform::Box()), std::nullopt);
    EXPECT_EQ(BaseProfile::To<float>(platform::Box::From(2)), 2.0f);
    EXPECT_THROW(BaseProfile::To<int>(platform::Box::From(AchievementState{})), platform::InvalidOperationException);
}

// Reading an array that was never stored gives no value, yet it leaves a trace: its count is
// written back as 0.
TEST_F(Profile, ArrayOfNamesNeverStored) {
    EXPECT_EQ(BaseProfile::ResolveArray<int>("Bought"), std::nullopt);
    EXPECT_EQ(Stored("BoughtLength"), R"({"$content":0,"$type":"System.Int32"})");
}

// The count decides how far an array is read. After five elements and then three, A3 and A4 keep
// their old 4 and 5 in the store, but the read stops at A2.
TEST_F(Profile, ShorterArrayLeavesOldElementsBehind) {
    BaseProfile::StoreArray<int>({1, 2, 3, 4, 5}, "A");
    BaseProfile::StoreArray<int>({7, 8, 9}, "A");
    EXPECT_EQ(BaseProfile::ResolveArray<int>("A"), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(Stored("A3"), R"({"$content":4,"$type":"System.Int32"})");
    EXPECT_EQ(Stored("A4"), R"({"$content":5,"$type":"System.Int32"})");
    EXPECT_EQ(Stored("A0"), R"({"$content":7,"$type":"System.Int32"})");  // name + index, no separator
}

// Elements are stored one by one under their own type, so strings, bools, floats and enums each
// need a round trip.
TEST_F(Profile, ArraysOfEveryElementKind) {
    BaseProfile::StoreArray<std::string>({"Intro", "Shop"}, "Names");
    BaseProfile::StoreArray<bool>({true, false}, "Flags");
    BaseProfile::StoreArray<float>({0.5f, 2.0f}, "Values");
    BaseProfile::StoreArray<Game::Shop::WeaponNameList>({Game::Shop::WeaponNameList::Bat}, "Weapons");
    EXPECT_EQ(BaseProfile::ResolveArray<std::string>("Names"), (std::vector<std::string>{"Intro", "Shop"}));
    EXPECT_EQ(BaseProfile::ResolveArray<bool>("Flags"), (std::vector<bool>{true, false}));
    EXPECT_EQ(BaseProfile::ResolveArray<float>("Values"), (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(BaseProfile::ResolveArray<Game::Shop::WeaponNameList>("Weapons"),
              (std::vector<Game::Shop::WeaponNameList>{Game::Shop::WeaponNameList::Bat}));
}

// An absent count is taken as 0, so the first element goes to Done0 and the count becomes 1. The
// next goes to Done1.
TEST_F(Profile, AppendToAnAbsentArray) {
    BaseProfile::StoreLastElementOfArray<std::string>("Intro", "Done");
    EXPECT_EQ(Stored("DoneLength"), R"({"$content":1,"$type":"System.Int32"})");
    EXPECT_EQ(Stored("Done0"), R"({"$content":"Intro","$type":"System.String"})");
    BaseProfile::StoreLastElementOfArray<std::string>("Shop", "Done");
    EXPECT_EQ(BaseProfile::ResolveArray<std::string>("Done"), (std::vector<std::string>{"Intro", "Shop"}));
}

// Clearing removes the elements that the count covers, here C0 to C3, and sets the count to 0
// instead of deleting it. A count of 0 then reads as no array, the same as one that was never
// stored.
TEST_F(Profile, ClearArray) {
    BaseProfile::StoreArray<int>({1, 2, 3, 4}, "C");
    Put("C4", "left from a longer array");
    BaseProfile::ClearArray<int>("C");
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Has("v1_3_C" + std::to_string(i))) << i;
    EXPECT_TRUE(Has("v1_3_C4"));  // past the count: never looked at
    EXPECT_EQ(Stored("CLength"), R"({"$content":0,"$type":"System.Int32"})");
    EXPECT_EQ(BaseProfile::ResolveArray<int>("C"), std::nullopt);
}

TEST_F(Profile, OneArrayIsOneCommit) {
    // Done before counting, so that a commit caused by the first use of the store is not charged
    // to the first case.
    BaseProfile::StoreArray<int>({1, 2, 3}, "Warm");  // the store's first writes are behind us
    struct Case {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"store", [] { BaseProfile::StoreArray<int>({4, 5, 6, 7, 8}, "A"); }},
        {"append", [] { BaseProfile::StoreLastElementOfArray<int>(9, "A"); }},
        {"clear", [] { BaseProfile::ClearArray<int>("A"); }},
    };
    // The order matters, as the cases work on one array: the store writes A0 to A4, the append
    // adds A5 and the clear has to remove all six.
    for (const Case& c : cases) {
        // The counter runs on through the life of the store, so the difference across one call is
        // what counts.
        const long before = SettingsStore::CommitCount();
        c.write();
        EXPECT_EQ(SettingsStore::CommitCount() - before, 1) << c.what;
    }
    EXPECT_EQ(Stored("ALength"), R"({"$content":0,"$type":"System.Int32"})");  // keys and texts as ever
    EXPECT_FALSE(Has("v1_3_A5"));  // the appended element went with the others
}

// With a count that cannot be right, the elements that exist set the length. The largest int must
// not lead to two billion lookups, and a negative count must not hide the elements.
TEST_F(Profile, DamagedArrayCountsCostOnlyTheElementsThatExist) {
    struct Case {
        const char* count;
    } cases[] = {
        {R"({"$content":2147483647,"$type":"System.Int32"})"},
        {R"({"$content":1000000,"$type":"System.Int32"})"},
        {R"({"$content":-4,"$type":"System.Int32"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Each row starts from an empty store, so an element from the row before cannot make the
        // array look longer.
        SettingsStore::DeleteAll();
        BaseProfile::StoreArray<int>({10, 20, 30}, "D");
        Put("DLength", c.count);
        log.Clear();
        EXPECT_EQ(BaseProfile::ResolveArray<int>("D"), (std::vector<int>{10, 20, 30}));
        // The wrong count is reported once for the whole array.
        EXPECT_EQ(log.Count(platform::LogType::Error), 1u);
        EXPECT_EQ(log.Count(platform::LogType::Log), 0u);  // no line per missing element

        // Appending goes after what exists, so the array stays readable.
        BaseProfile::StoreLastElementOfArray<int>(40, "D");
        EXPECT_EQ(Stored("DLength"), R"({"$content":4,"$type":"System.Int32"})");
        EXPECT_EQ(BaseProfile::ResolveArray<int>("D"), (std::vector<int>{10, 20, 30, 40}));

        // The append has just put the count right, so it is damaged again to test clearing on its
        // own. Four elements exist by then.
        Put("DLength", c.count);
        BaseProfile::ClearArray<int>("D");
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(Has("v1_3_D" + std::to_string(i))) << i;
        EXPECT_EQ(Stored("DLength"), R"({"$content":0,"$type":"System.Int32"})");
    }
}

TEST_F(Profile, KeysAndDeletion) {
    BaseProfile::StoreValue(1, "K");
    EXPECT_TRUE(BaseProfile::HasKey("K"));
    // HasKey puts the prefix before any name it gets, so this asks for v1_3_v1_3_K.
    EXPECT_FALSE(BaseProfile::HasKey("v1_3_K"));
    BaseProfile::ClearValue("K");
    EXPECT_FALSE(BaseProfile::HasKey("K"));
    SettingsStore::SetInt("Money", 5);
    BaseProfile::StoreValue(1, "K");
    // Empties the whole store, including Money, which was written without the prefix.
    BaseProfile::ClearProfile();
    EXPECT_FALSE(Has("Money"));
    EXPECT_FALSE(BaseProfile::HasKey("K"));
}

// The two volumes are stored under different types. Sound goes in as a double, so 0.7f shows as
// 0.699999988079071, while music stays a single and shows as 0.7. Both read back as exactly 0.7f,
// and the first read of sound writes the default of 1.0.
TEST_F(Profile, Settings) {
    EXPECT_EQ(BaseProfile::SoundVolume(), 1.0f);
    EXPECT_EQ(Stored("SoundVolume"), R"({"$content":1.0,"$type":"System.Double"})");
    BaseProfile::SetSoundVolume(0.7f);
    EXPECT_EQ(Stored("SoundVolume"), R"({"$content":0.699999988079071,"$type":"System.Double"})");
    EXPECT_EQ(BaseProfile::SoundVolume(), 0.7f);

    EXPECT_EQ(BaseProfile::MusicVolume(), 1.0f);
    BaseProfile::SetMusicVolume(0.7f);
    EXPECT_EQ(Stored("MusicVolume"), R"({"$content":0.7,"$type":"System.Single"})");
    EXPECT_EQ(BaseProfile::MusicVolume(), 0.7f);

    EXPECT_FALSE(BaseProfile::SkipTraining());
    BaseProfile::SetSkipTraining(true);
    EXPECT_TRUE(BaseProfile::SkipTraining());
}

// A profile in the middle of a game.
void FillProgress() {
    BaseProfile::StoreValue(3, "Health");  // a stat level
    BaseProfile::StoreValue(2, "none");
    BaseProfile::StoreValue(1, "SpecialStat3");
    BaseProfile::StoreValue(true, "Glock");  // a weapon owned under the older save format
    BaseProfile::StoreValue(true, "SuperKick");
    BaseProfile::StoreArray<int>({1, 2}, "PlasmaBlades");  // an array under a listed name keeps its elements
    BaseProfile::StoreValue(platform::Dictionary<std::string, bool>{{"Intro", true}}, "QwestStatus");
    BaseProfile::StoreValue(false, "QwestArrow");
    BaseProfile::StoreValue(true, "SkipTraining");
    BaseProfile::StoreArray<std::string>({"Move", "Jump"}, "CompletedTrainingsArray");
    BaseProfile::StoreArray<int>({101, 102}, "BoughtItemsKeys");
    BaseProfile::StoreArray<int>({1, 1}, "BoughtItemsValues");
    BaseProfile::StoreArray<int>({201}, "GemsBoughtItemsKeys");
    BaseProfile::StoreArray<int>({3}, "GemsBoughtItemsValues");
    BaseProfile::StoreValue(LoadoutRecord(), "Loadout");
    BaseProfile::StoreArray<int>({4}, "PlayerRelationsFactions");
    BaseProfile::StoreArray<float>({-12.0f}, "PlayerRelationsValues");
    // All six counters get the same 5, so one loop can check them after a reset.
    for (const char* counter : {"Money", "Gems", "Experience", "LvL", "VipLvL", "UpgradePoints"})
        BaseProfile::StoreValue(5, std::string(counter) + "PlayerInfo");
    // Differs from the 5 gems held now, so the new-game test can tell which of the two numbers
    // ended up in the gem counter.
    BaseProfile::StoreValue(25, "AllReceivedGemsPlayerInfo");
    BaseProfile::StoreValue(900, "TotalReceivedMoneyPlayerInfo");
    BaseProfile::StoreValue(-300, "TotalSpentMoneyPlayerInfo");
    BaseProfile::StoreValue(77, "TotalTimeInGamePlayerInfo");
    // Kept by both resets.
    BaseProfile::SetSoundVolume(0.25f);
    BaseProfile::SetMusicVolume(0.5f);
    BaseProfile::StoreValue(2, "QualityLevel");
    BaseProfile::StoreValue(300.0f, "FarClipPlane");
    BaseProfile::StoreValue(true, "Collections");
    // Written straight to the store without the prefix. These are other keys than MoneyPlayerInfo
    // and GemsPlayerInfo above and must outlive both resets.
    SettingsStore::SetInt("Money", 1234);
    SettingsStore::SetInt("Gems", 56);
}

// Absent after either reset. For arrays the element keys are listed and not the counts, because a
// cleared array keeps a count of 0.
const std::vector<std::string> kProgressKeys = {
    "Health", "none", "SpecialStat3", "Glock", "SuperKick", "PlasmaBlades", "QwestStatus", "QwestArrow", "SkipTraining",
    "CompletedTrainingsArray0", "CompletedTrainingsArray1", "BoughtItemsKeys0", "BoughtItemsKeys1",
    "GemsBoughtItemsKeys0", "Loadout", "PlayerRelationsFactions0", "PlayerRelationsValues0"};
// Present after either reset. The element keys of BoughtItemsValues stay although those of
// BoughtItemsKeys go, and PlasmaBlades is removed as a single value, which leaves its array keys
// alone.
const std::vector<std::string> kKeptKeys = {
    "PlasmaBladesLength", "PlasmaBlades0", "BoughtItemsValues0", "BoughtItemsValues1", "GemsBoughtItemsValues0",
    "AllReceivedGemsPlayerInfo", "TotalReceivedMoneyPlayerInfo", "TotalSpentMoneyPlayerInfo",
    "TotalTimeInGamePlayerInfo", "SoundVolume", "MusicVolume", "QualityLevel", "FarClipPlane", "Collections"};
// The two resets differ here: the new game removes these and the partial reset keeps them. Gems
// are left out because the new game gives them a value instead of removing them.
const std::vector<std::string> kCounters = {"MoneyPlayerInfo", "ExperiencePlayerInfo", "LvLPlayerInfo",
                                            "VipLvLPlayerInfo", "UpgradePointsPlayerInfo"};

// The part both resets have in common. Presence is checked before any value is resolved, since
// resolving writes the default back and would make a missing key appear.
void ExpectKeptAfterReset() {
    for (const std::string& name : kKeptKeys) EXPECT_TRUE(BaseProfile::HasKey(name)) << name;
    for (const std::string& name : kProgressKeys) EXPECT_FALSE(BaseProfile::HasKey(name)) << name;
    // Some of these arrays held strings or floats. Reading them as int does no harm, as a count of
    // 0 means that no element is converted.
    for (const char* array : {"CompletedTrainingsArray", "BoughtItemsKeys", "GemsBoughtItemsKeys",
                              "PlayerRelationsFactions", "PlayerRelationsValues"})
        EXPECT_EQ(BaseProfile::ResolveArray<int>(array), std::nullopt) << array;
    EXPECT_EQ(BaseProfile::SoundVolume(), 0.25f);
    EXPECT_EQ(BaseProfile::MusicVolume(), 0.5f);
    EXPECT_EQ(SettingsStore::GetInt("Money"), 1234);
    EXPECT_EQ(SettingsStore::GetInt("Gems"), 56);
    // The total is negative and the default 0, so a lost key cannot pass for a kept one.
    EXPECT_EQ(BaseProfile::ResolveValue("TotalSpentMoneyPlayerInfo", 0), -300);
}

TEST_F(Profile, NewGameResetKeepsSettingsAndLifetimeTotals) {
    FillProgress();
    long commits = SettingsStore::CommitCount();
    BaseProfile::ClearBaseProfileWithoutSystemSettings();
    // Asks for at least one commit, so the reset has reached the store by the time the call
    // returns.
    EXPECT_GT(SettingsStore::CommitCount(), commits);
    ExpectKeptAfterReset();
    for (const std::string& name : kCounters) EXPECT_FALSE(BaseProfile::HasKey(name)) << name;
    // The gem counter held 5 and the total of gems received 25. The new game hands the total back,
    // so gems that were spent return to the player.
    EXPECT_EQ(BaseProfile::ResolveValue("GemsPlayerInfo", 0), 25);  // all gems ever received
}

TEST_F(Profile, PartialResetKeepsTheCounters) {
    FillProgress();
    BaseProfile::ClearBaseDataAtlastLevel();
    ExpectKeptAfterReset();
    for (const std::string& name : kCounters) EXPECT_EQ(BaseProfile::ResolveValue(name, 0), 5) << name;
    // The partial reset leaves the gems as they were, with no refund from the total.
    EXPECT_EQ(BaseProfile::ResolveValue("GemsPlayerInfo", 0), 5);
}

// Needs no fixture, since it turns values into text and back without touching the store.
TEST(JsonFacade, WritesAnyObjectAndReadsBack) {
    EXPECT_EQ(VerdanSerializier::JSONSerialize("Pistol"), R"({"$content":"Pistol","$type":"System.String"})");
    platform::Box box = VerdanSerializier::JSONDeserialize(VerdanSerializier::JSONSerialize(42L));
    // As gives null when the box holds another type, so this also shows that 42L came back as a
    // long and not as an int.
    ASSERT_NE(box.As<long>(), nullptr);
    EXPECT_EQ(*box.As<long>(), 42);
    // The text carries no $type, so the template argument names the record. The list read replaces
    // the three default zeros and ends with two elements.
    EXPECT_EQ(VerdanSerializier::JSONDeserialize<LoadoutRecord>(R"({"ActiveSuperpowers":[1,2]})").ActiveSuperpowers,
              (std::vector<int>{1, 2}));
    // Empty text is an error like a text that is cut off, and not a null value. BaseProfile turns
    // such errors into defaults or its own exception, but here they reach the caller.
    EXPECT_THROW(VerdanSerializier::JSONDeserialize(""), platform::json::ParseError);
    EXPECT_THROW(VerdanSerializier::JSONDeserialize<int>("{\"a\""), platform::json::ParseError);
}

}  // namespace
