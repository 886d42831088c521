/*
 * Describes the economy types to the platform's type system, tying each string name to a C++ type,
 * member pointer or enum value. The DescribeType overloads cover plain structs and enums and hand
 * back the finished TypeInfo, while RegisterEconomyTypes goes through the behaviours and items in
 * one pass. The strings are separate from the C++ identifiers, so renaming a member in code leaves
 * its registered name as it was. Within the pass, a base from this group comes before the types
 * derived from it.
 */
#include "app/RegisterTypes.h"
#include "economy/AdCallers.h"
#include "economy/AdMob_Wend.h"
#include "economy/AdsManager.h"
#include "economy/AnalyticsController.h"
#include "economy/BraneController.h"
#include "economy/GameItem.h"
#include "economy/GameItemPowerUp.h"
#include "economy/HelpfullAdsManager.h"
#include "economy/ItemsManager.h"
#include "economy/PreviewIKHandler.h"
#include "economy/StuffHelper.h"
#include "economy/StuffManager.h"
#include "economy/WeaponNameList.h"
#include "platform/core/Serializer.h"
#include "vehicles/DrivableVehicle.h"
#include "platform/scene/SceneLinks.h"
#include "weapons/DefaultArsenal.h"
#include "weapons/Weapon.h"

// Stays in the global namespace beside SlotRenderer: an unqualified call with a TypeTag argument
// finds the overload through argument-dependent lookup, which searches the namespace of the tag's
// template argument. The struct also names this function as a friend, so the signature must match
// that declaration.
platform::TypeInfo& DescribeType(platform::TypeTag<SlotRenderer>) {
    using S = SlotRenderer;
    return platform::TypeBuilder<S>("SlotRenderer")
        .Field("HeadRenderer", &S::HeadRenderer)
        .Field("FaceRenderer", &S::FaceRenderer)
        .Field("BodyRenderer", &S::BodyRenderer)
        .Field("ArmsRenderer", &S::ArmsRenderer)
        .Field("ForearmsRenderer", &S::ForearmsRenderer)
        .Field("HandsRenderer", &S::HandsRenderer)
        .Field("ThighsRenderer", &S::ThighsRenderer)
        .Field("ShinsRenderer", &S::ShinsRenderer)
        .Field("FootsRenderer", &S::FootsRenderer)
        .Field("ExternalBodyRenderer", &S::ExternalBodyRenderer)
        .Field("ExternalFootsRenderer", &S::ExternalFootsRenderer)
        .Field("cape", &S::cape)
        .Info();
}

namespace Game::Items {

// The value decides which branch StuffManager::EquipItem takes, and that branch may then cast the
// item to a matching class. The names do not always line up: PatronContainer expects a
// GameItemAmmo, and both Bonus and Money expect a GameItemBonus. None has no branch of its own and
// ends in the default one, which logs an error.
platform::TypeInfo& DescribeType(platform::TypeTag<ItemsTypes>) {
    using T = ItemsTypes;
    return platform::TypeBuilder<T>("Game.Items.ItemsTypes")
        .Value("None", T::None)
        .Value("Weapon", T::Weapon)
        .Value("PatronContainer", T::PatronContainer)
        .Value("Clothes", T::Clothes)
        .Value("Accessory", T::Accessory)
        .Value("Ability", T::Ability)
        .Value("Pack", T::Pack)
        .Value("Bonus", T::Bonus)
        .Value("PowerUp", T::PowerUp)
        .Value("Vehicle", T::Vehicle)
        .Value("Money", T::Money)
        .Info();
}

// Several of these values steer ShopManager::Give. gemPrice picks the gem table over the coin
// table, PerStackAmount is what one give adds, and a MaxAmount of 1 turns away a second copy. With
// PerStackAmount 30, for instance, two gives of a new item leave a count of 60 as long as
// MaxAmount is not 1. InstantEquip makes Give equip the item straight away.
platform::TypeInfo& DescribeType(platform::TypeTag<ShopVariables>) {
    using V = ShopVariables;
    return platform::TypeBuilder<V>("Game.Items.ShopVariables")
        .Field("isDivision", &V::isDivision)
        .Field("HideInShop", &V::HideInShop)
        .Field("price", &V::price)
        .Field("gemPrice", &V::gemPrice)
        .Field("InstantEquip", &V::InstantEquip)
        .Field("Name", &V::Name)
        .Field("Description", &V::Description)
        .Field("MaxAmount", &V::MaxAmount)
        .Field("PerStackAmount", &V::PerStackAmount)
        .Field("playerLvl", &V::playerLvl)
        .Field("VipLvl", &V::VipLvl)
        .Info();
}

// Read together with GameItemBonus::BonusValue: for EXP and Money the value is an amount to add,
// for VIP it is the level to reach.
platform::TypeInfo& DescribeType(platform::TypeTag<BonusTypes>) {
    using T = BonusTypes;
    return platform::TypeBuilder<T>("Game.Items.BonusTypes")
        .Value("VIP", T::VIP)
        .Value("Money", T::Money)
        .Value("WeaponSlot", T::WeaponSlot)
        .Value("EXP", T::EXP)
        .Value("Gems", T::Gems)
        .Info();
}

// The slots split into two families in StuffHelper: Head to ExternalFoots are looked up as skinned
// renderers, Hat to RightToe as attachment transforms. A slot added here also needs a case in the
// matching lookup, or that lookup answers null for it.
platform::TypeInfo& DescribeType(platform::TypeTag<SkinSlot>) {
    using T = SkinSlot;
    return platform::TypeBuilder<T>("Game.Items.SkinSlot")
        .Value("Head", T::Head).Value("Face", T::Face).Value("Body", T::Body).Value("Arms", T::Arms)
        .Value("Forearms", T::Forearms).Value("Hands", T::Hands).Value("Thighs", T::Thighs).Value("Shins", T::Shins)
        .Value("Foots", T::Foots).Value("ExternalBody", T::ExternalBody).Value("ExternalFoots", T::ExternalFoots)
        .Value("ExternalForearms", T::ExternalForearms).Value("Hat", T::Hat).Value("Glass", T::Glass).Value("Mask", T::Mask)
        .Value("LeftBracelet", T::LeftBracelet).Value("RightBracelet", T::RightBracelet).Value("LeftHuckle", T::LeftHuckle)
        .Value("RightHuckle", T::RightHuckle).Value("LeftPalm", T::LeftPalm).Value("RightPalm", T::RightPalm)
        .Value("LeftToe", T::LeftToe).Value("RightToe", T::RightToe)
        .Info();
}

}  // namespace Game::Items

// The plus sign sets a nested type off from its outer one, unlike the dots, which part namespaces.
// GameItemSkin is a global class, so this overload belongs at global scope, outside Game::Items,
// for argument-dependent lookup to find it.
platform::TypeInfo& DescribeType(platform::TypeTag<GameItemSkin::StatAttribute>) {
    using S = GameItemSkin::StatAttribute;
    return platform::TypeBuilder<S>("GameItemSkin+StatAttribute")
        .Field("statType", &S::statType)
        .Field("value", &S::value)
        .Info();
}

// Runs one builder chain per type. Unlike the DescribeType functions, these chains stop without
// Info(), because the resulting reference is not used here. The using directive lets global
// classes and those in Game::Items be written alike, so the string, not the C++ spelling, shows
// which prefix a type is registered under.
void RegisterEconomyTypes() {
    using namespace Game::Items;
    platform::TypeBuilder<AdsManager>("AdsManager")
        .Base<platform::GameBehaviour>()
        .Field("MaxSdkKey", &AdsManager::MaxSdkKey)
        .Field("InterstitialAdUnitId", &AdsManager::InterstitialAdUnitId)
        .Field("RewardedAdUnitId", &AdsManager::RewardedAdUnitId)
        .Field("AppOpenAdUnitId", &AdsManager::AppOpenAdUnitId)
        .Field("BannerAdUnitId", &AdsManager::BannerAdUnitId);
    platform::TypeBuilder<AdMob_Wend>("AdMob_Wend").Base<platform::GameBehaviour>();
    platform::TypeBuilder<Brane::Controller>("Brane.Controller").Base<platform::GameBehaviour>();
    platform::TypeBuilder<AdsPrefabController>("AdsPrefabController").Base<platform::GameBehaviour>();
    platform::TypeBuilder<Adscaller_Kelvora>("Adscaller_Kelvora").Base<platform::GameBehaviour>().Field("IsReward", &Adscaller_Kelvora::IsReward);
    platform::TypeBuilder<BannerAds_Caller>("BannerAds_Caller")
        .Base<platform::GameBehaviour>()
        .Op("BannerCalleGPr", &BannerAds_Caller::BannerCalleGPr);
    {
        namespace H = Game::GlobalComponent::HelpfulAds;
        platform::TypeBuilder<H::HelpfullAdsManager>("Game.GlobalComponent.HelpfulAds.HelpfullAdsManager")
            .Base<platform::GameBehaviour>()
            .Field("HelpTimerLength", &H::HelpfullAdsManager::HelpTimerLength);
        // Lists Message once for the whole family: the ads below name HelpfulAds as their base and
        // list just the fields they add.
        platform::TypeBuilder<H::HelpfulAds>("Game.GlobalComponent.HelpfulAds.HelpfulAds")
            .Base<platform::GameBehaviour>()
            .Field("Message", &H::HelpfulAds::Message);
        platform::TypeBuilder<H::HealingAds>("Game.GlobalComponent.HelpfulAds.HealingAds")
            .Base<H::HelpfulAds>()
            .Field("HealProcent", &H::HealingAds::HealProcent);
        platform::TypeBuilder<H::TimeAds>("Game.GlobalComponent.HelpfulAds.TimeAds").Base<H::HelpfulAds>().Field("ProcentTime", &H::TimeAds::ProcentTime);
        platform::TypeBuilder<H::SecondBreathAds>("Game.GlobalComponent.HelpfulAds.SecondBreathAds")
            .Base<H::HelpfulAds>()
            .Field("RecoveryProcent", &H::SecondBreathAds::RecoveryProcent);
        platform::TypeBuilder<H::RepairAds>("Game.GlobalComponent.HelpfulAds.RepairAds")
            .Base<H::HelpfulAds>()
            .Field("RepairProcent", &H::RepairAds::RepairProcent);
        platform::TypeBuilder<H::MoneyAds>("Game.GlobalComponent.HelpfulAds.MoneyAds")
            .Base<H::HelpfulAds>()
            .Field("AddedMoney", &H::MoneyAds::AddedMoney)
            .Field("AdsType", &H::MoneyAds::AdsType)
            .Field("ByGems", &H::MoneyAds::ByGems);
        platform::TypeBuilder<H::AmmoAds>("Game.GlobalComponent.HelpfulAds.AmmoAds").Base<H::HelpfulAds>();
    }
    platform::TypeBuilder<Common::Analytics::AnalyticsController>("Common.Analytics.AnalyticsController").Base<platform::GameBehaviour>();
    // Asks for the type instead of building it here, so its name and fields are not spelled out in
    // this function.
    platform::TypeOf<Game::Shop::WeaponNameList>();
    // Root of the item classes below. The ID is the key under which ShopManager counts purchases
    // and the loadout holds equipped items, with 0 meaning an empty slot, so real items need
    // distinct, nonzero IDs. &GameItem::ShopVariables is qualified and therefore names the member,
    // not the struct of the same name.
    platform::TypeBuilder<GameItem>("Game.Items.GameItem")
        .Base<platform::GameBehaviour>()
        .Field("ID", &GameItem::ID)
        .Field("Type", &GameItem::Type)
        .Field("ShopVariables", &GameItem::ShopVariables);
    platform::TypeBuilder<GameItemAbility>("Game.Items.GameItemAbility")
        .Base<GameItem>()
        .Field("IsActive", &GameItemAbility::IsActive);
    platform::TypeBuilder<GameItemFly>("Game.Items.GameItemFly")
        .Base<GameItemAbility>()
        .Field("FlyButton", &GameItemFly::FlyButton)
        .Field("ExplosionInvulnerInFly", &GameItemFly::ExplosionInvulnerInFly)
        .Field("CollisionInvulnerInFly", &GameItemFly::CollisionInvulnerInFly);
    platform::TypeBuilder<GameItemRope>("Game.Items.GameItemRope")
        .Base<GameItemAbility>()
        .Field("ShotRopeButton", &GameItemRope::ShotRopeButton)
        .Field("UseInFly", &GameItemRope::UseInFly);
    platform::TypeBuilder<GameItemSuperKick>("Game.Items.GameItemSuperKick").Base<GameItemAbility>().Field("KickButton", &GameItemSuperKick::KickButton);
    platform::TypeBuilder<GameItemSuperLanding>("Game.Items.GameItemSuperLanding")
        .Base<GameItemAbility>()
        .Field("SuperLandingExplosion", &GameItemSuperLanding::SuperLandingExplosion);
    platform::TypeBuilder<GameItemWallClimb>("Game.Items.GameItemWallClimb").Base<GameItemAbility>();
    // Registered without the Game.Items prefix, as are GameItemClothes and GameItemPack, while
    // GameItemAccessory carries it although it derives from this type. The prefixes are part of
    // the names, so evening them out would change what a lookup by string has to ask for.
    platform::TypeBuilder<GameItemSkin>("GameItemSkin")
        .Base<GameItem>()
        .Field("OccupiedSlots", &GameItemSkin::OccupiedSlots)
        .Field("StatAttributes", &GameItemSkin::StatAttributes);
    platform::TypeBuilder<GameItemClothes>("GameItemClothes").Base<GameItemSkin>().Field("CostumeIndex", &GameItemClothes::CostumeIndex);
    platform::TypeBuilder<GameItemAccessory>("Game.Items.GameItemAccessory")
        .Base<GameItemSkin>()
        .Field("ModelPrefab", &GameItemAccessory::ModelPrefab);
    platform::TypeBuilder<GameItemAmmo>("Game.Items.GameItemAmmo").Base<GameItem>().Field("AmmoType", &GameItemAmmo::AmmoType);
    platform::TypeBuilder<GameItemBonus>("Game.Items.GameItemBonus")
        .Base<GameItem>()
        .Field("BonusType", &GameItemBonus::BonusType)
        .Field("BonusValue", &GameItemBonus::BonusValue);
    platform::TypeBuilder<GameItemVehicle>("Game.Items.GameItemVehicle").Base<GameItem>().Field("VehiclePrefab", &GameItemVehicle::VehiclePrefab);
    platform::TypeBuilder<GameItemWeapon>("Game.Items.GameItemWeapon").Base<GameItem>().Field("Weapon", &GameItemWeapon::Weapon);
    // PackedItems links to other items. Equipping a pack hands each non-null one to
    // ShopManager::Give, so a packed item is counted under its own ID.
    platform::TypeBuilder<GameItemPack>("GameItemPack").Base<GameItem>().Field("PackedItems", &GameItemPack::PackedItems);
    // The first letter of the second operation's name is U+0421, the Cyrillic capital Es, which
    // looks like a Latin C. Typing a Latin letter instead gives a different string, and a lookup
    // by the present name would no longer match. The field name Cooldawn is likewise a fixed
    // spelling.
    platform::TypeBuilder<GameItemPowerUp>("Game.Items.GameItemPowerUp")
        .Base<GameItem>()
        .Field("Duration", &GameItemPowerUp::Duration)
        .Field("Cooldawn", &GameItemPowerUp::Cooldawn)
        .Op("Pause", &GameItemPowerUp::Pause)
        .Op("\u0421ontinue", &GameItemPowerUp::Continue);
    platform::TypeBuilder<GameItemPlayerChanger>("Game.Items.GameItemPlayerChanger")
        .Base<GameItemPowerUp>()
        .Field("NewPlayerPrefab", &GameItemPlayerChanger::NewPlayerPrefab)
        .Field("ModelSizeVector", &GameItemPlayerChanger::ModelSizeVector);
    platform::TypeBuilder<ItemsManager>("Game.Items.ItemsManager").Base<platform::GameBehaviour>().Field("ShowDebug", &ItemsManager::ShowDebug);
    platform::TypeBuilder<StuffManager>("Game.Items.StuffManager").Base<platform::GameBehaviour>();
    platform::TypeBuilder<PreviewIKHandler>("PreviewIKHandler")
        .Base<platform::GameBehaviour>()
        .Field("anim", &PreviewIKHandler::anim)
        .Field("ikWeightHand", &PreviewIKHandler::ikWeightHand)
        .Field("ikWeightElbow", &PreviewIKHandler::ikWeightElbow)
        .Field("DoIKAnimation", &PreviewIKHandler::DoIKAnimation)
        .Field("leftIKHandTarget", &PreviewIKHandler::leftIKHandTarget)
        .Field("leftIKHandHint", &PreviewIKHandler::leftIKHandHint)
        .Op("TurnThisShitOn", &PreviewIKHandler::TurnThisShitOn)
        .Op("TurnThisShitOff", &PreviewIKHandler::TurnThisShitOff);
    // Already described by the overload at the top, so no chain is repeated; StuffHelper below has
    // a field of this type.
    platform::TypeOf<::SlotRenderer>();
    // The six bone links at the end may be left unset, because StuffHelper::Awake fills the empty
    // ones from the rig's bone names. The placeholders and renderers get no such search there.
    platform::TypeBuilder<StuffHelper>("StuffHelper")
        .Base<platform::GameBehaviour>()
        .Field("HatPlaceholder", &StuffHelper::HatPlaceholder)
        .Field("GlassPlaceholder", &StuffHelper::GlassPlaceholder)
        .Field("MaskPlaceholder", &StuffHelper::MaskPlaceholder)
        .Field("LeftBraceletPlaceholder", &StuffHelper::LeftBraceletPlaceholder)
        .Field("RightBraceletPlaceholder", &StuffHelper::RightBraceletPlaceholder)
        .Field("LeftHucklePlaceholder", &StuffHelper::LeftHucklePlaceholder)
        .Field("RightHucklePlaceholder", &StuffHelper::RightHucklePlaceholder)
        .Field("LeftPalmPlaceholder", &StuffHelper::LeftPalmPlaceholder)
        .Field("RightPalmPlaceholder", &StuffHelper::RightPalmPlaceholder)
        .Field("LeftToePlaceholder", &StuffHelper::LeftToePlaceholder)
        .Field("RightToePlaceholder", &StuffHelper::RightToePlaceholder)
        .Field("SlotRenderers", &StuffHelper::SlotRenderers)
        .Field("DefaultClotheses", &StuffHelper::DefaultClotheses)
        .Field("CompleteCostumes", &StuffHelper::CompleteCostumes)
        .Field("LeftUpperArm", &StuffHelper::LeftUpperArm)
        .Field("LeftForeArm", &StuffHelper::LeftForeArm)
        .Field("RightUpperArm", &StuffHelper::RightUpperArm)
        .Field("RightForeArm", &StuffHelper::RightForeArm)
        .Field("Spine", &StuffHelper::Spine)
        .Field("Chest", &StuffHelper::Chest);
    // The stand-in for the shop's catalogue names the items above, so it registers after them.
    platform::TypeBuilder<DefaultArsenal>("DefaultArsenal")
        .Base<platform::GameBehaviour>()
        .Field("Weapons", &DefaultArsenal::Weapons)
        .Field("Ammo", &DefaultArsenal::Ammo);
}
