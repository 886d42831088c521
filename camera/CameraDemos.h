#pragma once
// The camera framework's sample content: a health bar, a ground marker for click-to-move, a tween
// list, a camera event trigger, a nav-mesh character controller, a simple player, and the demo
// scene's controllers (the developer windows, the help screen, the kill counts, the spawner).
// Nothing in the game calls them; the "CameraDemo" scene places them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera/EffectManager.h"
#include "camera/InputFilter.h"
#include "camera/Modes.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

#include "camera/InputManager.h"
#include "platform/nav/NavigationAgent.h"
#include "platform/physics/Collider.h"
#include "platform/render/Projector.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/AnimationController.h"
#include "player/HitEntity.h"
#include "player/Human.h"

// A vertical bar at a place on the screen: the full picture over the empty one, cut from the top.
class HealthBar : public platform::GameBehaviour {
public:
    static HealthBar* Instance();
    float PosX = 0.95f, PosY = 0.05f;  // screen fractions of its top left corner
    std::shared_ptr<platform::Sprite> HealthBarFull, HealthBarEmpty;
    float health = 100.0f;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    // A negative health shows as 0.1.
    void SetHealth(float h) { health = h < 0.0f ? 0.1f : h; }
    // The full picture's height in pixels (of 200).
    float FullHeight() const;

private:
    static platform::Ref<HealthBar> instance;
    platform::Ref<platform::RectTransform> empty_, full_;
};

// The click-to-move ground marker: a projector that pulses twice where it was put.
class RTSProjector : public platform::GameBehaviour {
public:
    static RTSProjector* Instance();
    float AnimTimeout = 0.5f, Distance = 5.0f, FovMax = 30.0f, FovMin = 10.0f;
    platform::Ref<platform::Projector> projector;
    float timeout = 0.0f;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void Project(const platform::Vector3& position, const platform::Color& colour);
    void Enable();
    void Disable();

private:
    static platform::Ref<RTSProjector> instance;
};

// A list of running tweens; nothing adds any (the move and turn calls are empty).
class Tweener : public platform::GameBehaviour {
public:
    using OnFinish = std::function<void()>;
    struct Tween {
        platform::Ref<platform::Transform> Transform;
        float Time = 0.0f, Timeout = 0.0f;
        OnFinish callback;
        virtual ~Tween() = default;
        virtual void Update(float dt) { Time += dt; }
    };
    struct TweenPos : Tween {
        platform::Vector3 from, to;
    };
    struct TweenRot : Tween {
        platform::Vector3 from, to;
    };
    std::vector<std::shared_ptr<Tween>> tweens, finishedTweens;

    // The one under the camera root ("Tweener"), made when missing.
    static Tweener* Instance();
    void MoveTo(platform::Transform* t, const platform::Vector3& pos, float time, OnFinish callback) {}
    void RotateTo(platform::Transform* t, const platform::Vector3& euler, float time, OnFinish callback) {}
    void FixedUpdate() override;
};

// Marks the colliders that set camera events off.
class CameraTrigger : public platform::GameBehaviour {};

// A trigger volume that changes the camera while a marked collider is inside.
class CameraEvent : public platform::GameBehaviour {
public:
    enum class EventType : int32_t { Effect = 0, ConfigParam = 1, ConfigMode = 2, LookAt = 3, CustomMessage = 4 };
    enum class ParamType : int32_t { Bool = 0, Float = 1, String = 2, Vector2 = 3, Vector3 = 4 };
    struct ITween {
        Modes::Type mode = Modes::Type::ThirdPerson;
        std::string key;
        float time = 0.0f, timeout = 0.0f;
        virtual ~ITween() = default;
    };
    struct FloatTween : ITween {
        float t0 = 0.0f, t1 = 0.0f;
    };
    struct Vector2Tween : ITween {
        platform::Vector2 t0, t1;
    };
    struct Vector3Tween : ITween {
        platform::Vector3 t0, t1;
    };

    std::vector<std::shared_ptr<ITween>> tweens;
    EventType Type = EventType::Effect;
    Modes::Type CameraMode = Modes::Type::ThirdPerson;
    std::string StringParam0, StringParam1;
    ParamType ConfigParamValueType = ParamType::Float;
    bool ConfigParamBool = false;
    std::string ConfigParamString;
    float ConfigParamFloat = 0.0f;
    platform::Vector2 ConfigParamVector2;
    platform::Vector3 ConfigParamVector3;
    CameraEffects::Type CameraEffect = CameraEffects::Type::Explosion;
    platform::Ref<platform::GameObject> CustomObject;
    bool RestoreOnExit = true;
    bool SmoothFloatParams = false;
    float SmoothTimeout = 1.0f;
    bool LookAtFrom = false, LookAtTo = true;
    platform::Ref<platform::GameObject> LookAtFromObject, LookAtToObject;
    bool RestoreOnTimeout = false;
    float RestoreTimeout = 1.0f;
    bool RestoreConfiguration = false;
    std::string RestoreConfigurationName;
    platform::Ref<platform::Collider> cameraTrigger;
    bool oldParam0 = false;
    float oldParam1 = 0.0f;
    std::string oldParam2;
    platform::Vector2 oldVector2;
    platform::Vector3 oldVector3;
    float restorationTimeout = 0.0f;
    bool paramChanged = false;
    Vector2Tween vector2Tween;

    void OnTriggerEnter(platform::Collider* other) override;
    void OnTriggerExit(platform::Collider* other) override;
    void Update() override;
    // Undoes what the event changed.
    void Restore();

private:
    void Act();
};

// Click-to-move and attack for a human through its motor (the top-down and strategy presets).
class AIController : public platform::GameBehaviour {
public:
    float AttackDistance = 5.0f, TargetChangeTolerance = 1.0f, Speed = 100.0f, TargetLookOffset = 1.4f;
    platform::Ref<platform::NavigationAgent> agent;
    platform::Ref<Game::Character::CharacterController::AnimationController> animController;
    platform::Vector3 targetPos;
    platform::Ref<InputManager> inputManager;
    platform::Ref<Human> human;
    InputFilter velocityFilter{10, 1.0f};
    platform::Ref<HitEntity> enemyTarget;
    bool attackEnemy = false;
    bool stickMove = false;

    void Start() override;
    void Update() override;
    void SetTarget(const platform::Vector3& t);
    void Activate(bool status);
};

// The demo's player as the enemies see it: a human that leaves nothing behind when it falls.
class DemoHuman : public Human {
public:
    void DropPickup() override {}
};

// The demo's simple player: moved by the input table after the camera mode in use.
class DummyPlayer : public platform::GameBehaviour {
public:
    platform::Ref<platform::Transform> cam;
    platform::Ref<InputManager> inputManager;
    platform::Vector3 targetPos;

    void Start() override;
    void FixedUpdate() override;
};

// The kills of the zombie demo, shown at the top of the screen.
class ZombieHUD : public platform::GameBehaviour {
public:
    static ZombieHUD* Instance();
    platform::Ref<platform::Text> HUD;
    platform::Vector2 Position{0.3f, 0.92f}, Size{0.4f, 0.06f}, Pos2, Size2;
    std::string Text = "Zombies: {0}   Worms: {1}";
    int zombies = 0, worms = 0;

    static void ZombieKilled();
    static void WormKilled();
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    static platform::Ref<ZombieHUD> instance;
};

// Makes zombies and worms at its points, and with `spawnHell` keeps making them.
class ZombieSpawner : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> ZombiePrefab, WormPrefab;
    bool spawnHell = false;
    std::vector<platform::Ref<platform::Transform>> Points;
    float Interval = 4.0f;
    int MaxAlive = 12;

    void Start() override;
    void Update() override;
    platform::GameObject* Spawn(bool worm, const platform::Vector3& at);

private:
    float next_ = 0.0f;
    int made_ = 0;
};

// The demo's developer windows: the camera modes with their input presets, and the camera effects.
class DemoMain : public platform::GameBehaviour {
public:
    // The demo's player: its health on the bar, R brings it back.
    platform::Ref<HitEntity> Player;
    // Whether the framework's touch controls stand in for the keys (the mouse plays the finger).
    bool TouchControls = false;

    void Start() override;
    void OnDestroy() override;
    void Update() override;
    // Selects a camera mode and the input preset (and touch layout) that goes with it.
    static void SetupMode(Modes::Type mode);
    static void PlayEffect(const std::string& effect);
    void SetTouchControls(bool on);

protected:
    virtual void Windows();
    int panel_ = -1;
};

// The same windows for a scene with a dummy target.
class DummyDemo : public DemoMain {};

// The windows plus switching between players.
class MultiplayerDemo : public DemoMain {
public:
    std::vector<platform::Ref<platform::GameObject>> Players;
    int selected = -1;
    void SelectPlayer(int index);

protected:
    void Windows() override;
};

// H shows and hides the demo's controls.
class HelpScreen : public platform::GameBehaviour {
public:
    bool shown = false;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    int panel_ = -1;
};

// An example: spawns a copy of a template with one key and removes it with another.
class SpawnDespawn : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> Prefab;
    platform::Ref<platform::GameObject> spawned;
    void Update() override;
};

// An example feeding the custom preset: zoom from the mouse wheel.
class TestCustomInput : public platform::GameBehaviour {
public:
    void Update() override;
};

namespace camera_demo {
// The "CameraDemo" scene: an arena with the demo player, enemies, the windows and the markers.
void Build();
}  // namespace camera_demo
