/*
 * Speaks an NPC's lines under one shared silence. `TalkPhraseOfType` picks a clip, may play it
 * through the source found in `Awake`, and moves `nextAvaibleTalkTime` forward for every phrase
 * type at once, so a greeting can hold back an alarm. It does not ask `IsGreetingAvaible`; that is
 * left to the caller.
 */
#include "npc/TalkingObject.h"

#include "npc/BaseNPC.h"
#include "platform/audio/AudioAssets.h"
#include "platform/core/Serializer.h"
#include "platform/math/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

platform::TypeInfo& DescribeType(platform::TypeTag<TalkingObject::PhraseType>) {
    return platform::TypeBuilder<TalkingObject::PhraseType>("TalkingObject+PhraseType")
        .Value("Greeting", TalkingObject::PhraseType::Greeting)
        .Value("Alarm", TalkingObject::PhraseType::Alarm)
        .Value("RunOut", TalkingObject::PhraseType::RunOut)
        .Value("Attack", TalkingObject::PhraseType::Attack)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<TalkingObject::Phrase>) {
    return platform::TypeBuilder<TalkingObject::Phrase>("TalkingObject+Phrase")
        .Field("Type", &TalkingObject::Phrase::Type)
        .Field("Clips", &TalkingObject::Phrase::Clips)
        .Field("ChanceToProc", &TalkingObject::Phrase::ChanceToProc)
        .Info();
}

void TalkingObject::Awake() { audioSource = GetComponent<platform::AudioSource>(); }

BaseNPC* TalkingObject::ParentNPC() {
    // Looked up on first use and kept; while no parent is found, each call searches again.
    if (!parentNPC) parentNPC = GetComponentInParent<BaseNPC>(true);
    return parentNPC.get();
}

bool TalkingObject::IsGreetingAvaible() {
    BaseNPC* npc = ParentNPC();
    return npc && npc->CurrentControllerType() == BaseNPC::NPCControllerType::Simple;
}

void TalkingObject::TalkPhraseOfType(PhraseType type) {
    const float now = platform::Time::time();
    if (now < nextAvaibleTalkTime) return;
    const Phrase* phrase = nullptr;
    for (const Phrase& p : Phrases)
        if (p.Type == type) {
            phrase = &p;
            break;
        }
    // Leaving here or at the null clip below sets no silence, so another phrase may follow at
    // once.
    if (!phrase || phrase->Clips.empty()) return;
    const std::shared_ptr<platform::AudioClip>& clip =
        phrase->Clips[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(phrase->Clips.size())))];
    if (!clip) return;
    // A line that loses its roll still costs its length: a 3-second clip blocks talk for 3 seconds
    // unplayed, for 6 when played.
    float silence = clip->length();
    if (phrase->ChanceToProc >= platform::Random::value()) {
        // Without a source on the object there is nothing to speak with: the line is skipped.
        if (platform::AudioSource* source = audioSource.get()) {
            source->PlayOneShot(clip);
            silence *= SuccessfulPhraseCooldownCounter;
        }
    }
    nextAvaibleTalkTime = now + silence;
}
