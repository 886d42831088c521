/*
 * Plays a list of frames one after another, each a group of steps that start together. Init opens
 * the panel and StartMove starts the first frame; a step that ends by itself reports through
 * CheckFrame, and StopFrame then moves to the next frame or, after the last, to StopScene and the
 * normal callback. A time-out or the player's death goes to StopAllFrame and the forced callback
 * instead. The rest are the panel switch and two kinds of step, a colour fade and a walk that
 * takes the body over from the Player component and hands it back at its end.
 */
#include "missions/CutsceneManager.h"

#include <cmath>

#include "foundation/MetroManager.h"
#include "frontend/MenuPanelManager.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavigationAgent.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerDieManager.h"
#include "player/PlayerInteractionsManager.h"

using platform::Color;
using platform::Vector2;
using platform::Vector3;

void Cutscene::EndScene(bool isCheck) {
    // Cleared before reporting, because CheckFrame looks at IsPlaying and would otherwise still
    // count this step as running.
    IsPlaying = false;
    if (isCheck)
        if (CutsceneManager* m = mainManager.get()) m->CheckFrame(this);
}

// ---- The manager ----

void CutsceneManager::Init(Callback cb, Callback forcedCallback) {
    player = PlayerInteractionsManager::Player();
    if (CutscenePanel* panel = CutscenePanel::Instance()) panel->Open();
    sceneIndex = 0;
    callback = std::move(cb);
    fCallback = std::move(forcedCallback);
    // Set before StartMove: StopScene calls the normal callback only while init is true, so a
    // sequence that ends during its own start still reports.
    init = true;
    StartMove();
    // One more subscription per start, none removed: a later death stops once per earlier start.
    if (PlayerDieManager* die = PlayerDieManager::Instance()) {
        // The captured reference reads empty once the manager is destroyed, so a later death does
        // not touch the dead object.
        die->PlayerDiedEvent.Add([this, life = platform::Ref<CutsceneManager>(this)](float t) {
            if (life) OnPlayerDied(t);
        });
        ++deathSubscriptions_;
    }
}

void CutsceneManager::OnPlayerDied(float) { StopAllFrame(); }

void CutsceneManager::OnDestroy() { init = false; }

void CutsceneManager::StartMove() {
    if (sceneIndex < 0 || sceneIndex >= static_cast<int>(Scenes.size())) return;
    Frame& frame = Scenes[static_cast<size_t>(sceneIndex)];
    for (auto& s : frame.Scenes)
        if (Cutscene* step = s.get()) {
            // Init hands the step its manager, which EndScene needs for its report, so it has to
            // precede StartScene.
            step->Init(this);
            step->StartScene();
        }
    timer = frame.Time;
}

// A frame that runs past its limit ends the whole sequence, not just itself. StopAllFrame clears
// init, so this fires once per run.
void CutsceneManager::Update() {
    if (!init) return;
    timer -= platform::Time::deltaTime();
    if (timer <= 0.0f) StopAllFrame();
}

// A main step's end may already move the sequence on, so the index is checked again and the test
// below looks at the frame that is current by then. After the last frame this reaches StopScene a
// second time, where the cleared init keeps the callback from being repeated.
void CutsceneManager::CheckFrame(Cutscene* scene) {
    if (sceneIndex < 0 || sceneIndex >= static_cast<int>(Scenes.size())) return;
    if (scene && scene->IsMainAction && Scenes[static_cast<size_t>(sceneIndex)].EndMainAction) StopFrame();
    if (sceneIndex < 0 || sceneIndex >= static_cast<int>(Scenes.size())) return;
    Frame& now = Scenes[static_cast<size_t>(sceneIndex)];
    bool anyPlaying = false;
    for (auto& s : now.Scenes)
        if (Cutscene* step = s.get(); step && step->IsPlaying) anyPlaying = true;
    if (!anyPlaying) StopFrame();
}

// Steps still running are ended with false, since a report from here would come back through
// CheckFrame and stop the frame again. With three frames, indices 0 and 1 move on and index 2 ends
// the sequence.
void CutsceneManager::StopFrame() {
    if (sceneIndex >= 0 && sceneIndex < static_cast<int>(Scenes.size()))
        for (auto& s : Scenes[static_cast<size_t>(sceneIndex)].Scenes)
            if (Cutscene* step = s.get(); step && step->IsPlaying) step->EndScene(false);
    if (sceneIndex + 1 < static_cast<int>(Scenes.size())) {
        ++sceneIndex;
        StartMove();
    } else {
        StopScene();
    }
}

void CutsceneManager::StopScene() {
    if (init) {
        if (CutscenePanel* panel = CutscenePanel::Instance()) panel->Close();
        // Cleared before the callback, which therefore finds the panel closed and Inited() false.
        init = false;
        if (callback) callback();
    }
    init = false;
}

void CutsceneManager::StopAllFrame() {
    const bool running = init;
    if (running)
        if (CutscenePanel* panel = CutscenePanel::Instance()) panel->Close();
    init = false;
    // Called before the steps are ended, so a walk in progress still holds the player at this
    // moment.
    if (fCallback) fCallback();
    // Goes through all frames, not just the current one, and ends the steps without a report so
    // that no next frame is started.
    for (Frame& frame : Scenes)
        for (auto& s : frame.Scenes)
            if (Cutscene* step = s.get(); step && step->IsPlaying) step->EndScene(false);
}

// ---- The panel ----

platform::Ref<CutscenePanel> CutscenePanel::instance;

CutscenePanel* CutscenePanel::Instance() {
    if (!instance) instance = platform::FindObjectOfType<CutscenePanel>(true);
    return instance.get();
}

void CutscenePanel::Awake() { instance = this; }

// Awake lets the latest panel take the place, so an older one that is destroyed later must not
// clear it.
void CutscenePanel::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void CutscenePanel::Open() {
    if (MenuManager && CutsceneAnimator) MenuManager->OpenPanel(CutsceneAnimator.get());
}

// Closing means opening the main panel through the same menu manager; without that manager or the
// animator nothing changes.
void CutscenePanel::Close() {
    if (MenuManager && mainAnimator) MenuManager->OpenPanel(mainAnimator.get());
}

// ---- Panel fade ----

void AnimatePanel::StartScene() {
    // An image assigned beforehand is kept; otherwise it is searched for once and reused on later
    // starts.
    if (CutscenePanel* panel = CutscenePanel::Instance())
        if (!img && panel->CutsceneAnimator) img = panel->CutsceneAnimator->GetComponentInChildren<platform::Image>(true);
    CurrentColor = StartColor;
    timer = 0.0f;
    if (platform::Image* i = img.get()) i->set_color(CurrentColor);
    Cutscene::StartScene();
}

void AnimatePanel::EndScene(bool isCheck) {
    Cutscene::EndScene(isCheck);
    if (platform::Image* i = img.get()) i->set_color(Color(0.0f, 0.0f, 0.0f, 0.0f));
}

void AnimatePanel::Update() {
    if (!IsPlaying) return;
    // At the time-out the step ends and still finishes this frame's fade.
    if (timer > TimeOut) EndScene(true);
    const float dt = platform::Time::deltaTime();
    timer += dt;
    // The share grows with the time played: at dt 0.02 and Speed 1 it is 0.01 after half a second
    // and 0.02 after a full one. It applies to what is left between CurrentColor and EndColor, so
    // the fade closes in without reaching the end unless the share gets to 1.
    float t = std::clamp(dt * timer * Speed, 0.0f, 1.0f);
    CurrentColor = Color::Lerp(CurrentColor, EndColor, t);
    if (platform::Image* i = img.get()) i->set_color(CurrentColor);
}

// ---- Walk to a point ----

void CutscenePlayerMoveToPoint::StartScene() {
    Cutscene::StartScene();
    // A fresh filter keeps directions from an earlier walk out of this one.
    velocityFilter = InputFilter(10, 1.0f);
    player = PlayerInteractionsManager::Player();
    playerTransform = player ? player->transform() : nullptr;
    // Update does nothing without an agent, so the body is not moved until Walk has taken the
    // player over.
    agent = nullptr;
    StartRoutine(Walk());
}

// Works in two stages, both polling every quarter second: first it waits until the player is
// neither in a vehicle nor being moved to one, then it takes the body over and watches for
// arrival. Update does the moving in between.
platform::Routine CutscenePlayerMoveToPoint::Walk() {
    for (;;) {
        PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
        if (!pim || (!pim->inVehicle && !pim->MovePlayerToVehicle)) break;
        co_await platform::WaitForSeconds(0.25f);
    }
    if (::Player* p = player.get()) {
        p->set_enabled(false);
        playerDisabled_ = true;
        if (platform::NavigationAgent* a = p->agent.get()) {
            a->set_enabled(true);
            agent = a;
        }
    }
    for (;;) {
        platform::Transform* end = EndPosition.get();
        platform::Transform* body = playerTransform.get();
        // A missing end point or body counts as arrival, so the step still ends and reports. The
        // distance includes height.
        if (!IsPlaying || !end || !body || Vector3::Distance(body->position(), end->position()) <= DistanceToPoint) {
            endingFromWalk_ = true;
            EndScene(true);
            endingFromWalk_ = false;
            co_return;
        }
        if (platform::NavigationAgent* a = agent.get(); a && a->enabled()) {
            // Set again on each poll, so an end point that moves is followed.
            a->SetDestination(end->position());
            if (Game::GlobalComponent::MetroManager::InstanceExists())
                if (Game::GlobalComponent::Metro* m = Game::GlobalComponent::MetroManager::Instance()->CurrentMetro.get())
                    m->RemoveObstructive();
        }
        co_await platform::WaitForSeconds(0.25f);
    }
}

void CutscenePlayerMoveToPoint::Update() {
    if (!IsPlaying || !agent || !playerTransform) return;
    ::Player* p = player.get();
    platform::Transform* end = EndPosition.get();
    if (!p || !end) return;
    // The agent answers the next corner of the way; once the mesh ends short of the point (a door
    // in a wall is off the mesh) the last stretch is walked straight.
    Vector3 steer = agent->hasPath() ? agent->steeringTarget() : end->position();
    Vector3 toSteer = steer - playerTransform->position();
    // Height is ignored here, so a corner straight above or below counts as reached; within 0.3
    // the end point is steered at directly.
    toSteer.y = 0.0f;
    if (toSteer.magnitude() < 0.3f) steer = end->position();
    Vector3 dir = steer - playerTransform->position();
    dir = dir.magnitude() > 1e-5f ? dir.normalized() : Vector3::zero();
    velocityFilter.AddSample(Vector2(dir.x, dir.z));
    Vector3 flat(velocityFilter.value.x, 0.0f, velocityFilter.value.y);
    // Normalised again because dropping the height and averaging both shorten the vector; camMove
    // then has the length MoveSpeed, or zero when there is no direction.
    flat = flat.magnitude() > 1e-5f ? flat.normalized() : Vector3::zero();
    Game::Character::CharacterController::AnimationController::Input in;
    in.camMove = flat * MoveSpeed;
    in.inputMove = Vector3::zero();
    in.lookPos = end->position() + Vector3(0.0f, 1.0f, 0.0f);
    if (auto* motor = p->Motor()) motor->Move(in);
}

void CutscenePlayerMoveToPoint::EndScene(bool isCheck) {
    Cutscene::EndScene(isCheck);
    if (platform::NavigationAgent* a = agent.get()) a->set_enabled(false);
    // A step that ends while still waiting for the vehicle never switched the player off, and
    // leaves it as it is.
    if (playerDisabled_)
        if (::Player* p = player.get()) p->set_enabled(true);
    playerDisabled_ = false;
    // The walk that ends itself finishes on its own; an end from outside stops it.
    if (!endingFromWalk_) StopAllRoutines();
}

void CutScenesController::OnButtonClickOfCutScene() {
    CutsceneManager* first = firstCutScene.get();
    if (!first) return;
    // The object is switched on before Init, since the manager's Update has to run for the time
    // limit to count.
    first->gameObject()->SetActive(true);
    first->Init([] {}, [] {});
}
