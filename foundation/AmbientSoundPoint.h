#pragma once
// An ambience zone (a sphere, or a box with a trigger): its looping sources start when the player
// comes near, fade between a quiet and a full level, fade to quiet while a nested zone plays, and
// stop (a box zone: softly) when the player leaves. The sources come from the pool for the zone's life.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/TypeInfo.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class AmbientSoundPoint : public platform::GameBehaviour {
public:
    enum class ZoneType { Sphere = 0, Box = 1 };
    friend platform::TypeInfo& DescribeType(platform::TypeTag<ZoneType>);

    struct AmbientPoint {
        std::string Name;
        platform::Ref<platform::AudioSource> AudioSource;  // set at initialisation
        std::string AudioMixer;                              // designer data, not read
        float CurrentVolume = 0.0f;                          // the fade level
        std::shared_ptr<platform::AudioClip> AmbientSound;
        float MaxVolume = 0.0f;
        float MinVolume = 0.0f;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<AmbientPoint>);
    };

    static constexpr const char* AmbiantSoundLayerName = "AmbiantSound";
    static constexpr const char* PointsParetName = "AudioSorses";
    static constexpr float MuteLerpSpeed = 0.5f;
    static constexpr float DetectTimeOut = 0.5f;
    static constexpr float MuteLerpSensitivity = 0.9f;
    static constexpr float SwithOfset = 20.0f;

    static int ambiantSoundLayer;
    static bool AllGizmos;

    ZoneType CurrZoneType = ZoneType::Sphere;
    platform::Ref<platform::BoxCollider> BoxTrigger;
    float SwitchingDistance = 10.0f;
    platform::Vector3 BoxRect;
    platform::Ref<platform::GameObject> AmbiantPointPrefab;
    std::vector<AmbientPoint> AmbientPoints;
    bool IsPlaing = false;
    platform::Color GizmosColor = platform::Color(0.0f, 1.0f, 1.0f, 1.0f);

    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider* other) override;
    void OnTriggerExit(platform::Collider* other) override;
    // Development aid: the zone's shape as debug lines (every frame for every zone while AllGizmos).
    void DrawGizmos() const;

    bool muting() const { return muting_; }
    float currentVolume() const { return currentVolume_; }
    bool initialised() const { return initialised_; }

private:
    platform::Routine InitialiseLater();
    void Initialization();
    platform::Routine Detection();
    platform::Routine SoftStop();
    void PlayAll();
    void StopAll();
    // One fade step of every point toward its quiet (down) or full level; false once all have arrived.
    bool FadePass(bool down);

    platform::Ref<platform::Transform> player_;
    platform::Ref<platform::Transform> pointsParent_;
    bool muting_ = false;
    std::vector<platform::Ref<AmbientSoundPoint>> ambientSoundPoints_;
    float currentVolume_ = 0.0f;
    bool initialised_ = false;
    platform::RoutineHandle softStop_;
};

// Sits next to a box zone's trigger; its trigger-stay message does nothing.
class ActivateOnTriggerStayHack : public platform::GameBehaviour {
public:
    void OnTriggerStay(platform::Collider* other) override {}
};
