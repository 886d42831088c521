#pragma once
// The car radio: while the player drives a vehicle with a radio it plays one of several stations,
// each a list of clips. The "Radio" axis switches stations on release. A station tuned in again
// goes on as if it had kept playing meanwhile (within the run; nothing is saved).
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/TypeInfo.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

class RadioManager : public platform::GameBehaviour {
public:
    struct RadioStation {
        std::string Name;
        std::shared_ptr<platform::Sprite> LogoSprite;
        std::vector<std::shared_ptr<platform::AudioClip>> AudioClips;  // may be empty: a silent station
        int CurrentClipIndex = 0;
        bool StationEnabled = false;
        float LastTime = 0.0f;      // fixed-step clock when last tuned away; 0 = never
        float LastClipTime = 0.0f;  // seconds into the clip at that moment
        friend platform::TypeInfo& DescribeType(platform::TypeTag<RadioStation>);
    };

    // The margin before a clip's end used when resuming and when choosing a start position.
    static constexpr float ClipOffset = 1.5f;

    // The last radio created.
    static RadioManager* Instance() { return instance.get(); }

    platform::Ref<platform::GameObject> RadioPanel;
    platform::Ref<platform::Image> RadioLogoImage;
    platform::Ref<platform::Text> RadioNameText;
    std::vector<RadioStation> Stations;
    bool BlockRadio = false;
    int currentRadioIndex = 0;
    platform::Ref<platform::AudioSource> audioSource;
    bool isPlay = false;
    float prevRadioInput = 0.0f;

    void EnableRadio();
    void DisableRadio();
    void NextStation();
    void PrevStation();
    void EnableStation();
    void DisableStation();
    void NextClip();
    void TurnClipFromPlace(float timeOffset, bool isStop);
    // A uniform index in [start, end) other than `exclusion` when the range allows; a one-wide
    // range gives its only index.
    static int GetRandomIndex(int start, int end, int exclusion);

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;

private:
    static platform::Ref<RadioManager> instance;
    bool loggedNoStations_ = false;
};
