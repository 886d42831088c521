/*
 * Carries the player from death back to life. OnPlayerDie records the cause and the open panel,
 * raises the death event and starts the DeathScreen routine, which darkens the screen, brings the
 * player back through RessurectPlayer, types and erases the message and finally reports the cause.
 * deadEventTriggered and resurrectedOnScreen_ are shared by the two and decide whether a further
 * death is a repeat or a new one. Respawn points fill the places that RessurectPlayer chooses from
 * by damage type and killer.
 */
#include "player/PlayerDieManager.h"

#include "camera/Controls.h"
#include "foundation/PoolManager.h"
#include "frontend/InGameLogManager.h"
#include "missions/GameEventManager.h"
#include "npc/FactionsManager.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Time.h"
#include "platform/store/SettingsStore.h"
#include "player/CharacterPropsController.h"
#include "player/DontGoThroughThings.h"
#include "player/EntityManager.h"
#include "player/Player.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"

using platform::GameObject;
using platform::Vector3;

platform::Ref<PlayerDieManager> PlayerDieManager::instance;

PlayerDieManager* PlayerDieManager::Instance() {
    // A search that finds nothing leaves instance empty, so the next call searches again.
    if (!instance) instance = platform::FindObjectOfType<PlayerDieManager>();
    return instance.get();
}

::Player* PlayerDieManager::player() {
    PlayerManager* pm = PlayerManager::Instance();
    return pm ? pm->Player.get() : nullptr;
}

void PlayerDieManager::Awake() { instance = this; }

void PlayerDieManager::OnDestroy() {
    // Clears only its own registration: a manager that registered itself in the meantime stays
    // reachable.
    if (instance.get() == this) instance = nullptr;
}

GameObject* PlayerDieManager::GetSpecificRagdoll(DamageType lastDamageType) {
    const platform::TypeInfo& type = platform::TypeOf<DamageType>();
    for (const RagdolChanger& entry : RagdolChangers) {
        platform::Debug::Log("GetSpecificRagdoll :: " + platform::json::EnumText(type, static_cast<int64_t>(lastDamageType)) +
                             platform::json::EnumText(type, static_cast<int64_t>(entry.LastHitDamageType)));
        // The first matching entry wins, so a second entry for the same damage type is never
        // reached. A matching entry with no ragdoll gives null, just like no match.
        if (entry.LastHitDamageType == lastDamageType) {
            platform::Debug::Log("Coming Here to Change ragdoll");
            return entry.ChangedRagdoll.get();
        }
    }
    return nullptr;
}

void PlayerDieManager::ResetPanel() {
    if (Links.BlackScreen) Links.BlackScreen->set_color(platform::Color(0, 0, 0, 0));
    if (Links.DeadMessageText) Links.DeadMessageText->set_text("");
}

void PlayerDieManager::SetBlackAlpha(float alpha) {
    if (!Links.BlackScreen) return;
    platform::Color c = Links.BlackScreen->color();
    c.a = alpha;
    Links.BlackScreen->set_color(c);
}

// Without an image the screen counts as fully clear, so the clearing loop of the death screen ends
// at once.
float PlayerDieManager::BlackAlpha() const { return Links.BlackScreen ? Links.BlackScreen->color().a : 0.0f; }

void PlayerDieManager::OnPlayerDie() {
    if (deadEventTriggered) {
        // The same death told twice, before the screen brought the player back.
        if (!resurrectedOnScreen_) return;
        // Back and dead again while the last screen still types its message: that screen would
        // never bring him back a second time, so it gives way to a new one. Its death is told now.
        StopRoutine(deathScreen_);
        // The stopped routine would have reported this cause at its end. It must go out before
        // screenCause_ is overwritten below. The panel saved at the earlier death is kept, because
        // the death screen has since opened its own.
        TellDeath(screenCause_);
    } else if (Links.MenuManager) {
        panelBeforeDeath_ = Links.MenuManager->GetCurrentPanel();
    }
    ::Player* dead = player();
    // Read before dieInCar is cleared, so the flag counts for one death only. With no player body,
    // Instant stands in, which DeathCause maps to None unless the flag is set.
    screenCause_ = DeathCause(dieInCar, dead ? dead->LastDamageType : DamageType::Instant);
    dieInCar = false;
    // Both flags are set before the event goes out, so a listener that reports the same death
    // again is turned away at the top.
    deadEventTriggered = true;
    resurrectedOnScreen_ = false;
    // A replaced screen may leave a dark image and half a message. The fade starts from the
    // current alpha and typing appends to the current text, so both must start empty.
    ResetPanel();
    PlayerDiedEvent(platform::Time::time());
    if (PlayerInteractionsManager* interactions = PlayerInteractionsManager::Instance())
        interactions->SwitchInOutVehicleButtons(false, false, false);
    // The police forget the player's crimes. A scene without the relation service still gets its
    // death screen, or the player would stay dead.
    try {
        using Game::Factions::FactionsManager;
        FactionsManager* factions = FactionsManager::Instance();
        factions->ChangePlayerRelations(Faction::Police, Relations::Neutral);
        factions->ChangeFriendlyFactionsRelation(Faction::Police, Relations::Neutral);
    } catch (const platform::Exception& e) {
        platform::Debug::LogError(e.what());
    }
    if (CharacterPropsController* props = CharacterPropsController::Instance()) props->PropHandles(false);
    deathScreen_ = StartRoutine(DeathScreen());
}

void PlayerDieManager::TellDeath(SuicideAchievment::DethType cause) {
    if (auto* hub = Game::GlobalComponent::Qwest::GameEventManager::Instance()) hub->Event.PlayerDeadEvent(cause);
}

namespace {
// The length of the UTF-8 character that starts at `lead`.
size_t CharLength(unsigned char lead) {
    // The lead byte alone gives the length: 0xC3 starts a two-byte character, 0xE2 a three-byte
    // one. Anything below 0xC0 counts as one byte, so the typing loop always moves on.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
// The start of the last UTF-8 character of a non-empty text.
size_t LastCharStart(const std::string& s) {
    // Wraps around on an empty text, so the caller checks for that first. For the bytes 61 C3 A9
    // the search starts at index 2, steps back over the continuation byte A9 and stops at 1;
    // cutting there leaves 61.
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}
}  // namespace

platform::Routine PlayerDieManager::DeathScreen() {
    if (Links.MenuManager) Links.MenuManager->OpenPanel(Links.DeadPanel.get());
    // The fade counts frames, not seconds, as designed.
    while (BlackAlpha() < BlackScreenLevel) {
        SetBlackAlpha(BlackAlpha() + FadeSpeed);
        co_await nullptr;
    }
    // Clearing gives people and vehicles back to their pools; without a pool there is nothing pooled.
    if (::Player* p = player(); p && PoolManager::InstanceOrNull())
        EntityManager::Instance().ReturnToPoolAllEnemiesAroundPoint(p->transform()->position(), ClearAroundRadius);
    // Must follow the clearing, which is centred on the place of death: this call moves the body
    // away from it.
    RessurectPlayer();
    resurrectedOnScreen_ = true;

    // Steps by whole characters, so the label never shows a broken one. At the default delay of
    // 0.2, ten characters take about 2 s to type and 1 s to erase.
    for (size_t i = 0; i < DeadMessage.size();) {
        const size_t n = CharLength(static_cast<unsigned char>(DeadMessage[i]));
        if (Links.DeadMessageText) {
            shownMessage_ = Links.DeadMessageText->text();
            shownMessage_.append(DeadMessage, i, n);
            Links.DeadMessageText->set_text(shownMessage_);
        }
        i += n;
        co_await platform::WaitForSecondsRealtime(TextTypingDelay);
    }
    co_await platform::WaitForSecondsRealtime(WaitingTime);
    while (Links.DeadMessageText && !Links.DeadMessageText->text().empty()) {
        shownMessage_ = Links.DeadMessageText->text();
        shownMessage_.resize(LastCharStart(shownMessage_));
        Links.DeadMessageText->set_text(shownMessage_);
        co_await platform::WaitForSecondsRealtime(TextTypingDelay * 0.5f);
    }
    // Until here a further death replaces this screen; from here on it is handled as a first death
    // and saves the open panel again.
    deadEventTriggered = false;

    while (BlackAlpha() > 0.0f) {
        // With the default FadeSpeed of 0.1, a fully black screen clears in about five frames,
        // against about ten to darken.
        SetBlackAlpha(BlackAlpha() - 2.0f * FadeSpeed);
        co_await nullptr;
    }
    if (Links.MenuManager) Links.MenuManager->OpenPanel(panelBeforeDeath_.get());
    Controls::SetControlsSubPanel(ControlsType::Character, 0);

    // Copied because a new death during the wait overwrites screenCause_, and this routine must
    // still report its own.
    const SuicideAchievment::DethType cause = screenCause_;
    co_await platform::WaitForSeconds(DeadEventDelay);
    TellDeath(cause);
}

SuicideAchievment::DethType PlayerDieManager::DeathCause(bool inCar, DamageType lastDamageType) {
    using D = SuicideAchievment::DethType;
    // The wheel flag outranks the damage type: an explosion in the car is reported as CarAccident.
    if (inCar) return D::CarAccident;
    switch (lastDamageType) {
        case DamageType::Water: return D::Drowing;
        case DamageType::Explosion: return D::Explosion;
        case DamageType::Collision: return D::Falling;
        case DamageType::Bullet: return D::Shooting;
        default: return D::None;
    }
}

GameObject* PlayerDieManager::NearestPort(const Vector3& position) const {
    GameObject* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& port : Ports) {
        if (!port) continue;
        const float d = Vector3::Distance(port->transform()->position(), position);
        // The strict comparison keeps the earlier port on a tie: distances 30, 12, 12 give the
        // second. The test for an empty best lets the first usable port in whatever its distance.
        if (!best || d < bestDistance) {
            best = port.get();
            bestDistance = d;
        }
    }
    return best;
}

void PlayerDieManager::RessurectPlayer() {
    ::Player* p = player();
    if (!p) {
        platform::Debug::LogError("PlayerDieManager: no player to bring back");
        return;
    }
    // The killer and damage type are read after this call, so the choice below relies on Resurrect
    // leaving them in place.
    p->Resurrect();
    int32_t fee = HospitalRessurectCost;
    GameObject* point = nullptr;
    HitEntity* killer = p->LastHitOwner.get();
    // Water is tested before the killer, so someone who drowned after a police hit goes to a port
    // and pays the hospital fee.
    if (p->LastDamageType == DamageType::Water) {
        if (LostWeaponAfterDead) p->LostCurrentWeapon();
        point = NearestPort(p->transform()->position());
        // Without a port the hospital takes the drowned, so nobody comes back in the water.
        if (!point) point = HospitalRessurectPoint.get();
    } else if (killer && killer->Faction == Faction::Police) {
        if (LostWeaponAfterDead) p->LostCurrentWeapon();
        point = PoliceRessurectPoint.get();
        fee = PoliceRessurectCost;
    } else {
        point = HospitalRessurectPoint.get();
        fee = HospitalRessurectCost;
    }
    if (point) {
        // A teleport, not a movement: the anti-tunnelling ray must not sweep from the place of death.
        if (DontGoThroughThings* sweep = p->dontGoThroughThings.get())
            sweep->previousPosition = point->transform()->position() + sweep->offset;
        p->transform()->set_position(point->transform()->position());
        p->transform()->set_rotation(point->transform()->rotation());
        // The physics body goes along at once: before the next step it would still report the
        // place of death to whatever reads it (the anti-tunnelling ray among them).
        platform::Rigidbody* rb = p->rigidbody ? p->rigidbody.get() : p->GetComponent<platform::Rigidbody>();
        if (rb) {
            rb->set_position(point->transform()->position());
            rb->set_rotation(point->transform()->rotation());
        }
    } else {
        // The player is already alive again and stays where he died; the fee below is still taken.
        platform::Debug::LogError("PlayerDieManager: no respawn point");
    }

    const int money = PlayerInfoManager::Money();
    // The fee is taken whole or not at all: with a fee of 500, a balance of 400 stays untouched
    // and 500 drops to 0. A transformer pays nothing.
    if (!p->IsTransformer && money > 0 && money >= fee) {
        if (InGameLogManager* log = InGameLogManager::InstanceOrNull())
            log->RegisterNewMessage(MessageType::NegativeMoney, "-" + std::to_string(fee));
        PlayerInfoManager::set_Money(money - fee);
        platform::SettingsStore::SetInt("Money", PlayerInfoManager::Money());
    }
    PlayerResurrectEvent(platform::Time::time());
}

void PlayerDieManager::RegisterRespawnPoint(PointKind kind, GameObject* point) {
    // An empty point is ignored, so it cannot wipe a hospital or police point set earlier.
    if (!point) return;
    switch (kind) {
        case PointKind::Hospital: HospitalRessurectPoint = point; break;
        case PointKind::Police: PoliceRessurectPoint = point; break;
        case PointKind::Port:
            for (const auto& known : Ports)
                if (known.get() == point) return;
            Ports.emplace_back(point);
            break;
    }
}

void PlayerRespawnPoint::Start() {
    // With no manager to be found the point is not registered, and it does not try again.
    if (PlayerDieManager* manager = PlayerDieManager::Instance()) manager->RegisterRespawnPoint(Kind, gameObject());
}
