// The sound components' designer data goes through scene files.
#include <gtest/gtest.h>

#include "foundation/AmbientSoundPoint.h"
#include "foundation/BackgroundMusic.h"
#include "foundation/PointSoundManager.h"
#include "foundation/RadioManager.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "tests/TestSupport.h"

using Game::GlobalComponent::TypeOfSound;
using platform::AudioClips;
using platform::GameObject;
using platform::SceneFile;
using platform::SceneProblem;
using platform::Vector3;

namespace {

// Joins the problems into one text, one per line, so that a failed check prints what the writer or
// reader complained about.
std::string AllText(const std::vector<SceneProblem>& problems) {
    std::string s;
    for (const auto& p : problems) s += p.Text() + "\n";
    return s;
}

class SoundSceneFileTest : public testing_support::EngineTest {};

// A full round trip: build one object with four sound components, write it to text, destroy it,
// read the text back and compare. The values are chosen to be told apart from one another, so a
// field read into the wrong place shows up.
TEST_F(SoundSceneFileTest, PointSoundsZonesRadioAndMusicKeepTheirDesignerData) {
    GameObject* root = GameObject::Create("Sound");
    root->SetActive(false);  // written and read without waking
    GameObject* templ = GameObject::Create("PointSoundTemplate");
    templ->transform()->SetParent(root->transform(), false);
    auto* points = root->AddComponent<PointSoundManager>();
    // Two references lead to this child, here and in the clip entry below. They point inside the
    // written tree, so reading has to turn them into references to the new child.
    points->pointSound = templ;
    points->Volume = 0.75f;
    PointSoundManager::AudioClipConfig c;
    c.name = "QwestFailed";
    // A clip is asked for by its path. The checks at the end load the same path again and expect
    // an equal clip, so the file must keep which clip was meant.
    c.clip = AudioClips::Load("Sounds/quest_failed.wav");
    c.volume = 0.9f;
    c.type = TypeOfSound::Fail;
    c.specificPointSound = templ;
    points->AudioClips.push_back(c);
    auto* zone = root->AddComponent<AmbientSoundPoint>();
    zone->CurrZoneType = AmbientSoundPoint::ZoneType::Box;
    zone->BoxRect = Vector3(4, 5, 6);
    AmbientSoundPoint::AmbientPoint p;
    p.Name = "Hum";
    p.AmbientSound = AudioClips::Load("Sounds/ambient_city.wav");
    p.MinVolume = 0.1f;
    p.MaxVolume = 0.6f;
    zone->AmbientPoints.push_back(p);
    auto* radio = root->AddComponent<RadioManager>();
    RadioManager::RadioStation st;
    st.Name = "City FM";
    st.AudioClips = {AudioClips::Load("Radio/station_1_1.ogg"), AudioClips::Load("Radio/station_1_2.ogg")};
    radio->Stations.push_back(st);
    auto* music = root->AddComponent<BackgroundMusic>();
    music->Clips = {AudioClips::Load("Music/menu_1.ogg")};
    music->MusicVolumeFactor = 0.3f;

    std::vector<SceneProblem> problems;
    // Problems are collected in a list and do not stop the writing, so the list has to be checked
    // before the text is used.
    std::string text = SceneFile::Write({root}, false, &problems);
    ASSERT_TRUE(problems.empty()) << AllText(problems);
    // The originals are destroyed before reading. The references found later can then only belong
    // to the objects made from the text.
    platform::Object::DestroyImmediate(root);
    platform::SceneLoad load = SceneFile::Read(text, "sound.json");
    ASSERT_TRUE(load.problems.empty()) << AllText(load.problems);
    ASSERT_EQ(load.roots.size(), 1u);
    GameObject* r = load.roots[0];
    // The template was the single child of the root, so its new copy is child 0. Both the
    // manager's and the clip entry's reference must lead to it.
    GameObject* t = r->transform()->GetChild(0)->gameObject();

    auto* pm = r->GetComponent<PointSoundManager>();
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->pointSound.get(), t);
    EXPECT_FLOAT_EQ(pm->Volume, 0.75f);
    ASSERT_EQ(pm->AudioClips.size(), 1u);
    EXPECT_EQ(pm->AudioClips[0].name, "QwestFailed");
    EXPECT_EQ(pm->AudioClips[0].clip, AudioClips::Load("Sounds/quest_failed.wav"));
    EXPECT_EQ(pm->AudioClips[0].type, TypeOfSound::Fail);
    EXPECT_EQ(pm->AudioClips[0].specificPointSound.get(), t);
    auto* z = r->GetComponent<AmbientSoundPoint>();
    EXPECT_EQ(z->CurrZoneType, AmbientSoundPoint::ZoneType::Box);
    EXPECT_EQ(z->BoxRect, Vector3(4, 5, 6));
    ASSERT_EQ(z->AmbientPoints.size(), 1u);
    EXPECT_FLOAT_EQ(z->AmbientPoints[0].MaxVolume, 0.6f);
    EXPECT_EQ(z->AmbientPoints[0].AmbientSound, AudioClips::Load("Sounds/ambient_city.wav"));
    auto* rm = r->GetComponent<RadioManager>();
    ASSERT_EQ(rm->Stations.size(), 1u);
    EXPECT_EQ(rm->Stations[0].Name, "City FM");
    EXPECT_EQ(rm->Stations[0].AudioClips.size(), 2u);
    auto* bm = r->GetComponent<BackgroundMusic>();
    EXPECT_FLOAT_EQ(bm->MusicVolumeFactor, 0.3f);
    ASSERT_EQ(bm->Clips.size(), 1u);
    EXPECT_EQ(bm->Clips[0], AudioClips::Load("Music/menu_1.ogg"));
    // Writing the loaded objects again must give the same text, character for character. This also
    // covers written values with no check of their own, such as the entry's volume 0.9 or the name
    // "Hum". A field that the writer skipped would be absent from both texts and go unnoticed
    // here, so a new designer field needs its own check above.
    EXPECT_EQ(SceneFile::Write(load.roots, false), text);
}

}  // namespace
