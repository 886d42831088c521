/*
 * Plays one ambience zone through pooled audio sources. Start follows the game's sound volume and,
 * after a delay, initialisation fetches the sources and launches the Detection loop. That loop
 * starts and stops sphere zones by distance, while box zones do so through trigger messages; in
 * both cases it decides whether the zone should be quiet. Update then fades the points each frame
 * while IsPlaing is set, and SoftStop takes over the fading once a box zone is left.
 */
#include "foundation/AmbientSoundPoint.h"

#include <algorithm>
#include <cmath>

#include "foundation/PoolManager.h"
#include "foundation/SoundManager.h"
#include "platform/render/DebugLines.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"

using Game::Managers::SoundManager;
using platform::Transform;
using platform::Vector3;

int AmbientSoundPoint::ambiantSoundLayer = -1;
bool AmbientSoundPoint::AllGizmos = false;

namespace {
Transform* PlayerTransform() {
    ::Player* p = PlayerInteractionsManager::Player();
    return p ? p->transform() : nullptr;
}
}  // namespace

void AmbientSoundPoint::Start() {
    ambiantSoundLayer = platform::LayerNames::NameToLayer(AmbiantSoundLayerName);
    currentVolume_ = SoundManager::instance().GetSoundValue();
    // The manager never drops listeners: this one does nothing once its zone is gone.
    platform::Ref<AmbientSoundPoint> self(this);
    SoundManager::instance().GameSoundChanged.Add([self](float v) {
        if (AmbientSoundPoint* z = self.get()) z->currentVolume_ = v;
    });
    StartRoutine(InitialiseLater());
}

platform::Routine AmbientSoundPoint::InitialiseLater() {
    co_await platform::WaitForSeconds(DetectTimeOut);
    Initialization();
}

void AmbientSoundPoint::Initialization() {
    player_ = PlayerTransform();
    pointsParent_ = nullptr;
    Transform* root = transform()->root();
    // Only direct children of the root are searched, so a holder nested deeper is not found and
    // pointsParent_ stays null.
    for (Transform* child : root->children())
        if (child->gameObject()->name() == PointsParetName) {
            pointsParent_ = child;
            break;
        }
    ambientSoundPoints_.clear();
    // Inactive zones are included, and the list may hold this zone itself, which is why Detection
    // skips it. Only zones below this one are collected, so a nested zone quiets its parent and
    // not the other way round.
    for (AmbientSoundPoint* z : GetComponentsInChildren<AmbientSoundPoint>(true)) ambientSoundPoints_.emplace_back(z);
    if (ambiantSoundLayer >= 0) gameObject()->set_layer(ambiantSoundLayer);
    PoolManager* pool = PoolManager::Instance();
    for (size_t i = 0; i < AmbientPoints.size(); ++i) {
        AmbientPoint& p = AmbientPoints[i];
        platform::GameObject* copy = pool->GetFromPool(AmbiantPointPrefab.get());
        copy->transform()->SetParent(pointsParent_.get(), true);
        copy->transform()->set_position(transform()->position());
        copy->set_name(gameObject()->name() + "_" + std::to_string(i));
        p.AudioSource = copy->GetComponent<platform::AudioSource>();
        // Starting at the quiet level makes the first play fade in instead of beginning at full
        // volume.
        p.CurrentVolume = p.MinVolume;
        if (platform::AudioSource* s = p.AudioSource.get()) {
            s->set_clip(p.AmbientSound);
            s->set_volume(currentVolume_ * p.MinVolume);
            s->set_maxDistance(SwitchingDistance);
        }
    }
    if (CurrZoneType == ZoneType::Box) {
        auto* box = gameObject()->AddComponent<platform::BoxCollider>();
        box->set_isTrigger(true);
        box->set_size(BoxRect);
        BoxTrigger = box;
        gameObject()->AddComponent<ActivateOnTriggerStayHack>();
        // A box has no radius, so the mean of its sides stands in for one: 30 x 10 x 20 gives 20.
        // Detection uses it for the trigger range and for muting.
        SwitchingDistance = (BoxRect.x + BoxRect.y + BoxRect.z) / 3.0f;
    }
    initialised_ = true;
    // Started last, so the loop never sees a zone whose sources or trigger are still missing.
    StartRoutine(Detection());
}

platform::Routine AmbientSoundPoint::Detection() {
    for (;;) {
        co_await platform::WaitForSeconds(DetectTimeOut);
        if (!player_) {
            // The player's body may come later (or be replaced): look again after an extra wait.
            co_await platform::WaitForSeconds(DetectTimeOut);
            player_ = PlayerTransform();
        }
        Transform* p = player_.get();
        if (!p) {
            muting_ = false;
            continue;
        }
        float d = Vector3::Distance(transform()->position(), p->position());
        if (CurrZoneType == ZoneType::Sphere) {
            // IsPlaing makes each start or stop happen once per crossing; without it the sources
            // would be started again on every pass. At exactly SwitchingDistance neither branch
            // runs and the state holds.
            if (d < SwitchingDistance && !IsPlaing) {
                PlayAll();
                IsPlaing = true;
            } else if (d > SwitchingDistance && IsPlaing) {
                StopAll();
                IsPlaing = false;
            }
        } else if (platform::BoxCollider* box = BoxTrigger.get()) {
            // The trigger is live only when the player is fairly near: a mean side of 20 enables
            // it below 40 units. Playing itself is left to the enter and exit messages.
            box->set_enabled(d < SwitchingDistance + SwithOfset);
        }
        // Fading down begins at nine tenths of the range, so a sphere of 10 grows quieter beyond
        // 9, before StopAll cuts it off past 10.
        if (d > MuteLerpSensitivity * SwitchingDistance) {
            muting_ = true;
        } else {
            bool otherPlaying = false;
            for (const auto& z : ambientSoundPoints_)
                if (z && z.get() != this && z->IsPlaing) otherPlaying = true;
            muting_ = otherPlaying;
        }
    }
}

void AmbientSoundPoint::Update() {
    if (AllGizmos) DrawGizmos();
    // Clearing IsPlaing hands the fade over to SoftStop; if both ran, the points would be pulled
    // toward different levels or fade twice a frame.
    if (IsPlaing) FadePass(muting_);
}

bool AmbientSoundPoint::FadePass(bool down) {
    // The step is a share of the remaining gap: at 60 frames a second about 0.0083. The clamp
    // keeps a frame longer than two seconds from overshooting the target.
    float step = std::clamp(platform::Time::deltaTime() * MuteLerpSpeed, 0.0f, 1.0f);
    bool going = false;
    // Every point fades each pass; the pass reports arrival once all of them are within 0.001 of
    // their target, both sides scaled by the zone's share of the sound volume.
    for (AmbientPoint& p : AmbientPoints) {
        float target = down ? p.MinVolume : p.MaxVolume;
        p.CurrentVolume += (target - p.CurrentVolume) * step;
        float volume = currentVolume_ * p.CurrentVolume;
        if (platform::AudioSource* s = p.AudioSource.get()) s->set_volume(volume);
        float scaledTarget = currentVolume_ * target;
        // The fade closes in on its target ever more slowly, so the tolerance is what lets
        // SoftStop end. With the sound volume at 0 both sides are 0 and the point counts as
        // arrived at once.
        bool arrived = down ? volume <= scaledTarget + 0.001f : volume >= scaledTarget - 0.001f;
        if (!arrived) going = true;
    }
    return going;
}

void AmbientSoundPoint::PlayAll() {
    for (AmbientPoint& p : AmbientPoints)
        if (platform::AudioSource* s = p.AudioSource.get()) s->Play();
}

void AmbientSoundPoint::StopAll() {
    for (AmbientPoint& p : AmbientPoints)
        if (platform::AudioSource* s = p.AudioSource.get()) s->Stop();
}

void AmbientSoundPoint::OnTriggerEnter(platform::Collider*) {
    if (IsPlaing) return;
    // Coming back during a soft stop: the stop must not silence the zone the player is in.
    if (softStop_) StopRoutine(softStop_);
    PlayAll();
    IsPlaing = true;
}

void AmbientSoundPoint::OnTriggerExit(platform::Collider*) {
    if (!IsPlaing) return;
    // Cleared before the routine starts, so that Update leaves the points alone and a return
    // during the fade passes the check in OnTriggerEnter.
    IsPlaing = false;
    softStop_ = StartRoutine(SoftStop());
}

platform::Routine AmbientSoundPoint::SoftStop() {
    for (;;) {
        // Waits a frame between steps, matching the pace of Update, since FadePass scales by the
        // frame time.
        co_await nullptr;
        if (!FadePass(true)) break;
    }
    StopAll();
}

void AmbientSoundPoint::DrawGizmos() const {
    if (CurrZoneType == ZoneType::Box) {
        // The box in the zone's frame: its eight corners through the transform.
        Vector3 h = BoxRect * 0.5f;
        Vector3 c[8];
        // The three low bits of i choose the signs: i = 5 gives +x, -y, +z. Each pair in the edge
        // table joins corners whose numbers differ in one bit.
        for (int i = 0; i < 8; ++i)
            c[i] = transform()->TransformPoint(Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
        const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& e : edges) platform::DebugLines::Add(c[e[0]], c[e[1]], GizmosColor);
        return;
    }
    // Three great circles of the sphere.
    constexpr int kSegments = 24;
    Vector3 o = transform()->position();
    float r = SwitchingDistance;
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < kSegments; ++i) {
            float a0 = 6.2831853f * i / kSegments, a1 = 6.2831853f * (i + 1) / kSegments;
            auto at = [&](float a) {
                float u = std::cos(a) * r, v = std::sin(a) * r;
                return axis == 0 ? o + Vector3(0.0f, u, v) : axis == 1 ? o + Vector3(u, 0.0f, v) : o + Vector3(u, v, 0.0f);
            };
            platform::DebugLines::Add(at(a0), at(a1), GizmosColor);
        }
}
