/*
 * Plays one station at a time through a single audio source, so that each seems to keep running
 * while unheard. Leaving a station stores the clock and the clip position in its record; tuning in
 * again compares them with the clip's length to go on or pick another clip. Each fixed step starts
 * a new clip once the source is silent, and each frame watches the axis. All of this relies on
 * currentRadioIndex pointing into Stations.
 */
#include "foundation/RadioManager.h"

#include <algorithm>

#include "camera/Controls.h"
#include "platform/core/Log.h"
#include "platform/math/Random.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/GameObject.h"

platform::Ref<RadioManager> RadioManager::instance;

void RadioManager::Awake() { instance = this; }

// Draws again until the result differs from the exclusion; the early return leaves at least two
// candidates, so the loop can end. With 0, 3 and 1 it gives 0 or 2.
int RadioManager::GetRandomIndex(int start, int end, int exclusion) {
    // A range of one (or none) has nothing to choose: its first index.
    if (end <= start + 1) return start;
    int index;
    do {
        index = platform::Random::Range(start, end);
    } while (index == exclusion);
    return index;
}

void RadioManager::EnableRadio() {
    if (BlockRadio) return;
    if (Stations.empty()) {
        if (!loggedNoStations_) platform::Debug::LogWarning("The radio has no stations");
        loggedNoStations_ = true;
        return;
    }
    if (platform::GameObject* panel = RadioPanel.get()) panel->SetActive(true);
    isPlay = true;
    currentRadioIndex = platform::Random::Range(0, static_cast<int>(Stations.size()));
    EnableStation();
}

void RadioManager::DisableRadio() {
    if (!isPlay) return;
    if (platform::GameObject* panel = RadioPanel.get()) panel->SetActive(false);
    isPlay = false;
    if (platform::AudioSource* s = audioSource.get(); s && s->isPlaying()) s->Stop();
}

void RadioManager::EnableStation() {
    RadioStation& st = Stations[static_cast<size_t>(currentRadioIndex)];
    if (platform::Image* logo = RadioLogoImage.get()) logo->set_sprite(st.LogoSprite);
    if (platform::Text* name = RadioNameText.get()) name->set_text(st.Name);
    platform::AudioSource* s = audioSource.get();
    if (st.AudioClips.empty()) {
        if (s && s->isPlaying()) s->Stop();
        return;
    }
    const int count = static_cast<int>(st.AudioClips.size());
    float now = platform::Time::fixedTime();
    float away = now - st.LastTime;
    const auto& current = st.AudioClips[static_cast<size_t>(st.CurrentClipIndex)];
    float left = (current ? current->length() : 0.0f) - st.LastClipTime;
    float offset;
    // Example: a 100 s clip left at 40 s has 60 s to go. Back after 20 s, 21.5 is below 60 and it
    // goes on at 60 s; back after 59 s, 60.5 is too much and another clip is chosen.
    if (away + ClipOffset < left) {
        // The clip would still be playing: go on where it would be now.
        offset = away + st.LastClipTime;
        if (!st.StationEnabled) st.CurrentClipIndex = GetRandomIndex(0, count, st.CurrentClipIndex);
    } else {
        st.CurrentClipIndex = GetRandomIndex(0, count, st.CurrentClipIndex);
        offset = 0.0f;
    }
    TurnClipFromPlace(offset, false);
    st.StationEnabled = true;
}

// The offset selects the start: zero means a random place, a negative value the beginning, a
// positive one that many seconds, capped at ClipOffset before the end.
void RadioManager::TurnClipFromPlace(float timeOffset, bool isStop) {
    platform::AudioSource* s = audioSource.get();
    if (!s) return;
    if (isStop) {
        if (s->isPlaying()) s->Stop();
        return;
    }
    RadioStation& st = Stations[static_cast<size_t>(currentRadioIndex)];
    const auto& clip = st.AudioClips[static_cast<size_t>(st.CurrentClipIndex)];
    float last = (clip ? clip->length() : 0.0f) - ClipOffset;
    float start;
    if (timeOffset == 0.0f)
        start = platform::Random::Range(0.0f, last);
    else if (timeOffset < 0.0f)
        start = 0.0f;
    else
        start = std::min(timeOffset, last);
    s->set_clip(clip);
    s->set_time(start);
    if (!s->isPlaying()) s->Play();
}

void RadioManager::DisableStation() {
    RadioStation& st = Stations[static_cast<size_t>(currentRadioIndex)];
    st.LastTime = platform::Time::fixedTime();
    platform::AudioSource* s = audioSource.get();
    st.LastClipTime = s ? s->time() : 0.0f;
}

void RadioManager::NextStation() {
    if (Stations.empty()) return;
    DisableStation();
    currentRadioIndex = (currentRadioIndex + 1) % static_cast<int>(Stations.size());
    EnableStation();
}

void RadioManager::PrevStation() {
    if (Stations.empty()) return;
    DisableStation();
    currentRadioIndex = currentRadioIndex == 0 ? static_cast<int>(Stations.size()) - 1 : currentRadioIndex - 1;
    EnableStation();
}

// Acts only when the source is silent, so FixedUpdate can call it on every step. Unlike a station
// change, a following clip starts at its beginning.
void RadioManager::NextClip() {
    platform::AudioSource* s = audioSource.get();
    if (!s || s->isPlaying() || Stations.empty()) return;
    RadioStation& st = Stations[static_cast<size_t>(currentRadioIndex)];
    if (st.AudioClips.empty()) return;
    st.CurrentClipIndex = GetRandomIndex(0, static_cast<int>(st.AudioClips.size()), st.CurrentClipIndex);
    s->set_clip(st.AudioClips[static_cast<size_t>(st.CurrentClipIndex)]);
    s->set_time(0.0f);
    s->Play();
}

void RadioManager::FixedUpdate() {
    if (isPlay) NextClip();
}

void RadioManager::Update() {
    if (!isPlay) return;
    float input = Controls::GetAxis("Radio");
    // The switch comes on the frame the axis returns to zero and takes its direction from the
    // value before: 0, 0.5, 1, 0 gives one NextStation.
    if (input == 0.0f) {
        if (prevRadioInput > 0.0f)
            NextStation();
        else if (prevRadioInput < 0.0f)
            PrevStation();
    }
    prevRadioInput = input;
}
