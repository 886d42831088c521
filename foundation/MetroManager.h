#pragma once
// Metro travel: near a station the metro prompt shows; going in (down its entrance, or the prompt)
// plays the station's way-in cutscene, then the game pauses on the full map with every station
// marked; a station tapped once is chosen, tapped again it is the ride: the player is moved there and
// the way-out cutscene plays. Going in also cools the police a little.
#include <memory>
#include <vector>

#include "foundation/SlowUpdateProc.h"
#include "missions/CutsceneManager.h"
#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Sprite.h"

class MenuPanelManager;
class MetroMarkForMiniMap;
namespace platform {
class Animator;
class Collider;
}

namespace Game::GlobalComponent {

class MetroPanel;

// A station, with a trigger at its entrance.
class Metro : public platform::GameBehaviour {
public:
    // How far below the station the player must be for its entrance to take him in.
    static constexpr float MetroHight = -2.0f;

    platform::Ref<platform::Transform> EnterPoint;
    platform::Ref<CutsceneManager> MainEnterCutsceneManager;
    platform::Ref<CutsceneManager> MainExitCutsceneManager;
    platform::Ref<MetroMarkForMiniMap> MetroMark;
    // In the station's own frame: vehicles in it block the way in.
    platform::Bounds DeathBox;
    std::vector<platform::Ref<platform::Rigidbody>> m_ObstructiveRigids;

    void Start() override;
    void OnTriggerEnter(platform::Collider* other) override;
    void OnTriggerStay(platform::Collider* other) override;

    void EnterInMetro(CutsceneManager::Callback callback);
    void ExitFromMetro();
    void RemoveObstructive();
    void ExitMetroCallback();

private:
    // The player's body when `other` belongs to it and it is on foot and not flying.
    static platform::Transform* PlayerOnFoot(platform::Collider* other);
};

class MetroManager : public platform::GameBehaviour {
public:
    static constexpr int MaxCopStarsToLostAttention = 2;
    static constexpr float DistanceToDisableButton = 7.0f;
    static constexpr float SlowUpdateProcTime = 2.0f;

    bool InMetro = false;
    platform::Ref<Metro> CurrentMetro;
    platform::Ref<Game::GlobalComponent::MetroPanel> MetroPanel;
    std::vector<platform::Ref<Metro>> Metros;
    platform::Ref<Metro> TerminusMetro;

    // The registered manager; logs "Metro Manager not find" and answers none without one.
    static MetroManager* Instance();
    static bool InstanceExists();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    void RegisterMetro(Metro* m);
    void GetInMetro();
    void SetTerminus(Metro* metro) { TerminusMetro = metro; }
    void TakeTheSubway();
    void ExitMetro();
    void ChangePoliceRelationOnEnter();
    void CheckDistance();
    // Shows the metro prompt at `metro` (the player touches its entrance).
    void NearStation(Metro* metro);
    platform::GameObject* GetInButton() const { return getInButton.get(); }

private:
    void OnEntered();

    platform::Ref<platform::Transform> player;
    std::unique_ptr<SlowUpdateProc> slowUpdate;
    platform::Ref<platform::GameObject> getInButton;
    static platform::Ref<MetroManager> instance;
};

// The station map panel: while it is open the game is paused on the full map, the station where the
// player is and the chosen one are marked, and the chosen one pulses.
class MetroPanel : public platform::GameBehaviour {
public:
    struct AnimationSetup {
        float Scale = 2.0f;
        platform::Color StartColor = platform::Color(0.0f, 1.0f, 0.0f, 1.0f);
        platform::Color EndColor = platform::Color(1.0f, 1.0f, 1.0f, 1.0f);
        float timePerFrame = 2.0f;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<AnimationSetup>);
    };

    std::shared_ptr<platform::Sprite> MenuMapSprite;
    std::shared_ptr<platform::Sprite> MetroMapSprite;
    float NormalScale = 20.0f;
    platform::Ref<platform::Animator> MetroPaneleAnimator;
    platform::Ref<::MenuPanelManager> MenuManager;
    AnimationSetup AnimationSettings;

    static MetroPanel* Instance();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    void Open();
    void CheckSelected();

private:
    platform::Ref<MetroManager> manager;
    platform::Ref<Metro> animatedMetro;
    float timer = 0.0f;
    static platform::Ref<MetroPanel> instance;
};

}  // namespace Game::GlobalComponent
