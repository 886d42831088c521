#pragma once
// A short scripted sequence: the cutscene panel replaces the game panel while an ordered list of
// frames plays; the steps of a frame run together and the frame ends when they have ended (or its
// main step has). The last frame's end calls the normal callback; a frame's time limit or the
// player's death stops it early through the forced one. Metro stations play their way in and out
// this way.
#include <string>
#include <vector>

#include "camera/InputFilter.h"
#include "platform/core/Delegate.h"
#include "platform/core/TypeInfo.h"
#include "platform/math/Color.h"
#include "platform/nav/NavigationAgent.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "platform/ui/Image.h"
#include "player/Player.h"

class CutsceneManager;
class MenuPanelManager;
namespace platform {
class Animator;
class Transform;
}

// One step of a frame.
class Cutscene : public platform::GameBehaviour {
public:
    std::string Name;
    // The end of this step can end its frame.
    bool IsMainAction = false;
    bool IsPlaying = false;
    platform::Ref<CutsceneManager> mainManager;

    virtual void Init(CutsceneManager* manager) { mainManager = manager; }
    virtual void StartScene() { IsPlaying = true; }
    // With `isCheck` the step reports its end to the manager.
    virtual void EndScene(bool isCheck);
};

class CutsceneManager : public platform::GameBehaviour {
public:
    using Callback = platform::Delegate<void()>;

    struct Frame {
        std::string Name;
        std::vector<platform::Ref<Cutscene>> Scenes;
        // The frame's time limit, seconds.
        float Time = 10.0f;
        bool EndMainAction = false;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<Frame>);
    };

    std::vector<Frame> Scenes;

    void Init(Callback cb, Callback forcedCallback);
    void CheckFrame(Cutscene* scene);
    void StopFrame();
    void StopScene();
    void StopAllFrame();
    bool Inited() const { return init; }
    int CurrentIndex() const { return sceneIndex; }

    void Update() override;
    void OnDestroy() override;

private:
    void StartMove();
    void OnPlayerDied(float);

    Callback callback, fCallback;
    int sceneIndex = 0;
    bool init = false;
    platform::Ref<::Player> player;
    float timer = 0.0f;
    int deathSubscriptions_ = 0;
};

// The panel a cutscene shows instead of the game panel.
class CutscenePanel : public platform::GameBehaviour {
public:
    platform::Ref<platform::Animator> CutsceneAnimator;
    platform::Ref<platform::Animator> mainAnimator;
    platform::Ref<::MenuPanelManager> MenuManager;

    static CutscenePanel* Instance();

    void Awake() override;
    void OnDestroy() override;
    void Open();
    void Close();

private:
    static platform::Ref<CutscenePanel> instance;
};

// Fades the cutscene panel's image from one colour to another, faster as time goes on.
class AnimatePanel : public Cutscene {
public:
    platform::Color StartColor = platform::Color(0.0f, 0.0f, 0.0f, 0.0f);
    platform::Color EndColor = platform::Color(0.0f, 0.0f, 0.0f, 1.0f);
    platform::Color CurrentColor;
    float TimeOut = 1.0f;
    float Speed = 1.0f;
    float timer = 0.0f;
    platform::Ref<platform::Image> img;

    void StartScene() override;
    void EndScene(bool isCheck) override;
    void Update() override;
};

// Walks the player by itself on the navigation mesh to a point.
class CutscenePlayerMoveToPoint : public Cutscene {
public:
    float MoveSpeed = 1.0f;
    platform::Ref<platform::Transform> StartPosition;
    platform::Ref<platform::Transform> EndPosition;
    float DistanceToPoint = 0.5f;
    platform::Ref<platform::Transform> playerTransform;
    platform::Ref<::Player> player;
    platform::Ref<platform::NavigationAgent> agent;

    void StartScene() override;
    void EndScene(bool isCheck) override;
    void Update() override;

private:
    platform::Routine Walk();
    // The player step is off while the cutscene drives the body; given back at the end.
    bool playerDisabled_ = false;
    bool endingFromWalk_ = false;
    InputFilter velocityFilter{10, 1.0f};
};

// A step played by a timeline in the scene; it keeps the base behaviour.
class CutsceneGeneralForTimeline : public Cutscene {};

// A scene button's way to start a cutscene.
class CutScenesController : public platform::GameBehaviour {
public:
    platform::Ref<CutsceneManager> firstCutScene;
    void OnButtonClickOfCutScene();
};
