#pragma once
// An NPC's voice lines: a greeting, alarm, flight and attack calls, with a silence after each.
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class BaseNPC;

class TalkingObject : public platform::GameBehaviour {
public:
    enum class PhraseType : int32_t { Greeting = 0, Alarm = 1, RunOut = 2, Attack = 3 };
    static constexpr float SuccessfulPhraseCooldownCounter = 2.0f;

    struct Phrase {
        PhraseType Type = PhraseType::Greeting;
        std::vector<std::shared_ptr<platform::AudioClip>> Clips;
        float ChanceToProc = 1.0f;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<Phrase>);
    };

    std::vector<Phrase> Phrases;
    float nextAvaibleTalkTime = 0.0f;

    void Awake() override;
    // Greetings only for an NPC standing with its simple controller.
    bool IsGreetingAvaible();
    // The first phrase of the type: a random clip, played by its chance; silent for its length
    // afterwards, twice that when it played.
    void TalkPhraseOfType(PhraseType type);

private:
    BaseNPC* ParentNPC();
    platform::Ref<platform::AudioSource> audioSource;
    platform::Ref<BaseNPC> parentNPC;
};

platform::TypeInfo& DescribeType(platform::TypeTag<TalkingObject::PhraseType>);
