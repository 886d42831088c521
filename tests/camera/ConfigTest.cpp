// Camera parameter sets: switching, transitions, readers and writers, and the parameter files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "camera/Configs.h"
#include "platform/core/Application.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Resources.h"
#include "tests/TestSupport.h"

using platform::Application;
using platform::GameObject;
using platform::Vector2;
using platform::Vector3;
namespace fs = std::filesystem;

namespace {

// Every test reads parameter files from a folder of its own, so the shipped files never interfere.
class ConfigTest : public testing_support::EngineTest {
protected:
    // The process id keeps test runs that happen side by side apart. Tests within one process
    // share the path, so TearDown has to delete the folder.
    fs::path dir = fs::temp_directory_path() / ("hero-config-" + std::to_string(::getpid()));
    // The data paths are global to the process; these hold the previous values until TearDown puts
    // them back.
    std::string savedData, savedGenerated;
    void SetUp() override {
        EngineTest::SetUp();
        savedData = Application::dataPath();
        savedGenerated = Application::generatedDataPath();
        fs::create_directories(dir / "gen");
        Application::SetDataPath(dir.string());
        Application::SetGeneratedDataPath((dir / "gen").string());
    }
    void TearDown() override {
        Application::SetDataPath(savedData);
        Application::SetGeneratedDataPath(savedGenerated);
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    // Adding the component is what loads the parameters, so a test must call WriteFile before Make
    // for the file to count. Files written later leave an existing config as it is.
    template <class C>
    C* Make() {
        auto* go = GameObject::Create("Config");
        return go->AddComponent<C>();
    }
    // Puts the text where the config class named by cls looks in the data folder. A second call
    // for the same class replaces the file.
    void WriteFile(const std::string& cls, const std::string& text) {
        fs::path p = dir / "Prefabs/Managers/GameCamera/Resources/Config" / (cls + ".json");
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // Builds one range record as the files store it: a "Range" tag, then value, minimum and
    // maximum, each wrapped with its type. Range(45, 20, 100) is FOV 45 within 20 to 100.
    static std::string Range(float v, float lo, float hi) {
        auto f = [](float x) { return "{\"$content\":" + std::to_string(x) + ",\"$type\":\"System.Single\"}"; };
        return "{\"$content\":[{\"$content\":\"Range\",\"$type\":\"System.String\"}," + f(v) + "," + f(lo) + "," + f(hi) +
               "],\"$type\":\"System.Object[]\"}";
    }
    // Type name that marks a JSON object as a parameter table. Without it the object is not taken
    // as a table and overlays nothing, as UnreadableFileAndUntypedMapsOverlayNothing shows.
    std::string mapType = "System.Collections.Generic.Dictionary`2[[System.String, System.Private.CoreLib, Version=4.0.0.0, "
                          "Culture=neutral, PublicKeyToken=7cec85d7bea7798e],[System.Object, System.Private.CoreLib, "
                          "Version=4.0.0.0, Culture=neutral, PublicKeyToken=7cec85d7bea7798e]]";
};

TEST_F(ConfigTest, DefaultTablesHoldTheDesignValues) {
    auto* c = Make<ThirdPersonConfig>();
    EXPECT_EQ(c->GetCurrentMode(), "Default");
    EXPECT_FLOAT_EQ(c->GetFloat("FOV"), 60.0f);
    // With two arguments the reader looks in the named set; with one, as above, it reads the
    // current values.
    EXPECT_FLOAT_EQ(c->GetFloat("Aim", "FOV"), 40.0f);
    EXPECT_FLOAT_EQ(c->GetFloat("Aim", "FollowCoef"), 0.0f);
    EXPECT_FLOAT_EQ(c->GetFloat("SuperFlyNearWalls", "RotationYMax"), 50.0f);
    EXPECT_FLOAT_EQ(c->GetFloat("SuperFlyNearWalls", "RotationYMin"), -50.0f);
    EXPECT_EQ(c->Params.size(), 12u);
    auto* car = Make<CarConfig>();
    EXPECT_EQ(car->GetVector3("Tank", "TargetOffset"), Vector3(0, 4, -2));
    EXPECT_FLOAT_EQ(car->GetFloat("Bike", "DefaultYRotation"), 0.0f);
    auto* col = Make<CollisionConfig>();
    EXPECT_EQ(col->GetSelection("CollisionAlgorithm"), "Simple");
    EXPECT_EQ(col->GetString("TransparentCollisionTag"), "CameraTransparent");
}

// S walks backwards and reverses a car: a test that presses it, in a debug build too, writes no
// tuning file into the data folder.
TEST_F(ConfigTest, TheSaveKeyWritesNoTuningFileInATestRun) {
    Make<ThirdPersonConfig>();
    Make<CarConfig>();
    // A frame with the key up comes first, so the press below is a real change of state.
    engine().StepFrame(0.02f);
    platform::InputEvents::KeyDown(platform::KeyCode::S);
    engine().StepFrame(0.02f);
    platform::InputEvents::KeyUp(platform::KeyCode::S);
    engine().StepFrame(0.02f);
    // Clears the input state, which would otherwise carry over into the next test.
    platform::InputEvents::Reset();
    // Tuning files live below Prefabs in the data folder, and this test creates none itself, so
    // the folder's absence proves that nothing was saved.
    EXPECT_FALSE(fs::exists(dir / "Prefabs")) << "a tuning file was saved into the data folder";
}

TEST_F(ConfigTest, SwitchBlendsAlongTheCurveOverTheTransitionTime) {
    auto* c = Make<ThirdPersonConfig>();
    // Neither the current set nor an unknown name starts a transition; both report false.
    EXPECT_FALSE(c->SetCameraMode("Default"));
    EXPECT_FALSE(c->SetCameraMode("NoSuchSet"));
    std::vector<float> ts;
    c->TransitCallback.Add(platform::Delegate<void(const std::string&, float)>(
        [&](const std::string& name, float t) { ts.push_back(t); }));
    ASSERT_TRUE(c->SetCameraMode("Aim"));
    // FOV 60 -> 40 at t = 0.5: s = 0.625, 60 * 0.375 + 40 * 0.625 = 47.5.
    engine().StepFrame(0.125f);  // the mode's own step is the save key: advance by hand
    // The step is the last frame time over the transition time: 0.125 / 0.25 = 0.5.
    c->AdvanceTransition();
    EXPECT_NEAR(c->GetFloat("FOV"), 47.5f, 1e-4f);
    c->AdvanceTransition();  // t = 1 (frame time stays 0.125)
    EXPECT_FLOAT_EQ(c->GetFloat("FOV"), 40.0f);
    // The step that reaches t = 1 puts the final values in place without a callback, so only the
    // one at 0.5 is recorded.
    ASSERT_EQ(ts.size(), 1u);
    EXPECT_FLOAT_EQ(ts[0], 0.5f);
}

TEST_F(ConfigTest, TransitCallbackFiresEveryFrameOfAQuarterSecondSwitch) {
    auto* c = Make<FlyConfig>();  // advances itself every frame
    int calls = 0;
    c->TransitCallback.Add(platform::Delegate<void(const std::string&, float)>([&](const std::string&, float) { ++calls; }));
    ASSERT_TRUE(c->SetCameraMode("Glide"));
    // 30 frames are half a second, twice the transition time, so calls made after the end would
    // show up in the count.
    for (int i = 0; i < 30; ++i) engine().StepFrame(1.0f / 60.0f);
    // One frame is (1/60) / 0.25 = 1/15 of the way. Steps 1 to 14 call back, and the fifteenth
    // ends the transition silently.
    EXPECT_EQ(calls, 14);  // t in steps of 1/15 until it reaches 1
}

TEST_F(ConfigTest, SecondSwitchStartsFromTheHalfBlendedValues) {
    auto* c = Make<ThirdPersonConfig>();
    // Gives Crouch a Distance unlike the 2 of the earlier sets, so that this value visibly blends
    // too.
    c->SetFloat("Crouch", "Distance", 6.0f);
    ASSERT_TRUE(c->SetCameraMode("Aim"));
    engine().StepFrame(0.125f);
    c->AdvanceTransition();  // FOV halfway: 47.5
    // Switching in mid-blend takes the current mixed values as the new start, not those of Aim or
    // Default, so the view does not jump.
    ASSERT_TRUE(c->SetCameraMode("Crouch"));
    c->AdvanceTransition();  // t = 0.5 from 47.5 towards 60
    // 47.5 * 0.375 + 60 * 0.625 = 55.3125. Starting from Aim's 40 would give 52.5 instead.
    EXPECT_NEAR(c->GetFloat("FOV"), 47.5f * 0.375f + 60.0f * 0.625f, 1e-4f);
    EXPECT_NEAR(c->GetFloat("Distance"), 2.0f * 0.375f + 6.0f * 0.625f, 1e-4f);
}

TEST_F(ConfigTest, ReadersAndWritersFollowTheirFallbackRules) {
    auto* c = Make<CollisionConfig>();
    // A missing key in the current values throws, while the readers that name a set fall back to
    // -1 or to no string.
    EXPECT_THROW(c->GetFloat("Missing"), platform::KeyNotFoundException);
    EXPECT_FLOAT_EQ(c->GetFloat("Default", "Missing"), -1.0f);
    EXPECT_FLOAT_EQ(c->GetFloat("NoSet", "MinDistance"), -1.0f);
    EXPECT_EQ(c->GetString("Default", "Missing"), std::nullopt);
    // "Cubic" is not one of the options, so the write is ignored and the old choice stays.
    c->SetSelection("Default", "CollisionAlgorithm", std::string("Cubic"));
    EXPECT_EQ(c->GetSelection("CollisionAlgorithm"), "Simple");
    c->SetSelection("Default", "CollisionAlgorithm", std::string("Volumetric"));
    EXPECT_EQ(c->GetSelection("CollisionAlgorithm"), "Volumetric");
    // The writer stores 50 although the record's maximum is 10. The limits are kept beside the
    // value, not enforced here.
    c->SetFloat("Default", "MinDistance", 50.0f);  // no clamping
    EXPECT_FLOAT_EQ(c->GetFloat("Default", "MinDistance"), 50.0f);
    EXPECT_FLOAT_EQ(c->GetFloatMax("MinDistance"), 10.0f);
}

TEST_F(ConfigTest, BoolSwitchesAtTheFirstUpdateAndZeroTimeIsImmediate) {
    auto* c = Make<ThirdPersonConfig>();
    c->SetBool("Crouch", "Orthographic", true);
    c->Transitions.Set("Crouch", 0.0f);
    ASSERT_TRUE(c->SetCameraMode("Crouch"));
    // Changed after the switch began, yet it arrives: the target set is read when the transition
    // steps, not copied at the switch.
    c->SetFloat("Crouch", "FOV", 30.0f);
    // With the usual 0.25 seconds this frame would cover only 4 percent of the way; with a time of
    // 0 one step completes the switch.
    engine().StepFrame(0.01f);
    c->AdvanceTransition();
    EXPECT_TRUE(c->GetBool("Orthographic"));
    EXPECT_FLOAT_EQ(c->GetFloat("FOV"), 30.0f);
}

TEST_F(ConfigTest, AddModeCopiesDefaultWithAQuarterSecondAndRefusesADuplicate) {
    auto* c = Make<CollisionConfig>();
    c->AddMode("Custom");
    EXPECT_FLOAT_EQ(*c->Transitions.Find("Custom"), 0.25f);
    EXPECT_EQ(c->GetSelection("Custom", "CollisionAlgorithm"), "Simple");
    // A second set of the same name is an error, so an existing set is never overwritten by a
    // fresh copy of Default.
    EXPECT_THROW(c->AddMode("Custom"), platform::ArgumentException);
    c->DeleteMode("Custom");
    EXPECT_FALSE(c->Params.Contains("Custom"));
}

TEST_F(ConfigTest, WrittenFileReadsBackToTheSameTables) {
    auto* c = Make<ThirdPersonConfig>();
    // Changes a range, a vector and a transition time, so each of these kinds has to survive the
    // trip through the file.
    c->SetFloat("Aim", "Distance", 3.5f);
    c->SetVector2("Sprint", "DeadZone", Vector2(1, 2));
    c->Transitions.Set("Aim", 0.1f);
    std::string text = c->SerializeToText();
    // Pins the stored layout itself. The round trip alone would also pass if writer and reader
    // changed format together.
    EXPECT_NE(text.find("\"FOV\":{\"$content\":[{\"$content\":\"Range\",\"$type\":\"System.String\"},{\"$content\":60"),
              std::string::npos)
        << text.substr(0, 400);
    WriteFile("ThirdPersonConfig", text);
    auto* d = Make<ThirdPersonConfig>();
    EXPECT_FLOAT_EQ(d->GetFloat("Aim", "Distance"), 3.5f);
    EXPECT_EQ(d->GetVector2("Sprint", "DeadZone"), Vector2(1, 2));
    EXPECT_FLOAT_EQ(*d->Transitions.Find("Aim"), 0.1f);
    // Comparing the whole text also covers the order of sets and keys, not just the three values
    // changed above.
    EXPECT_EQ(d->SerializeToText(), text);
}

TEST_F(ConfigTest, FileOverlayChangesOnlyTheRecordsItNames) {
    // The file names one record of one set. Being incomplete is fine for a built-in set, because
    // its other records are already there.
    WriteFile("ThirdPersonConfig", "{\"Aim\":{\"FOV\":" + Range(45, 20, 100) + ",\"$type\":\"" + mapType + "\"},\"$type\":\"" +
                                       mapType + "\"}");
    auto* c = Make<ThirdPersonConfig>();
    EXPECT_FLOAT_EQ(c->GetFloat("Aim", "FOV"), 45.0f);
    EXPECT_FLOAT_EQ(c->GetFloat("Aim", "Distance"), 2.0f);
    EXPECT_FLOAT_EQ(c->GetFloat("Default", "FOV"), 60.0f);
    EXPECT_EQ(log.Count(platform::LogType::Error), 0u);
}

TEST_F(ConfigTest, SetLackingKeysOfTheFirstSetIsRefusedOnceAndDefaultsStand) {
    // Custom is a new set with only a FOV, so nothing supplies its other keys and it is refused.
    // Aim is just as short but overlays a complete built-in set.
    WriteFile("ThirdPersonConfig", "{\"Custom\":{\"FOV\":" + Range(45, 20, 100) + ",\"$type\":\"" + mapType +
                                       "\"},\"Aim\":{\"FOV\":" + Range(30, 20, 100) + ",\"$type\":\"" + mapType +
                                       "\"},\"$type\":\"" + mapType + "\"}");
    auto* c = Make<ThirdPersonConfig>();
    EXPECT_FALSE(c->Params.Contains("Custom"));
    EXPECT_FLOAT_EQ(c->GetFloat("Aim", "FOV"), 30.0f);  // the sound set of the file still applies
    EXPECT_EQ(log.Count(platform::LogType::Error), 1u);
    EXPECT_FALSE(c->SetCameraMode("Custom"));
    // Later frames must not repeat the error, so the file is not tried again on each update.
    for (int i = 0; i < 10; ++i) engine().StepFrame(0.02f);
    EXPECT_EQ(log.Count(platform::LogType::Error), 1u);
}

TEST_F(ConfigTest, FileWithAnElementThatDoesNotConvertKeepsEveryDefault) {
    // A range whose value is the text "wide" where a number belongs.
    std::string bad = "{\"$content\":[{\"$content\":\"Range\",\"$type\":\"System.String\"},{\"$content\":\"wide\",\"$type\":"
                      "\"System.String\"}],\"$type\":\"System.Object[]\"}";
    WriteFile("ThirdPersonConfig", "{\"Aim\":{\"Distance\":" + Range(9, 0, 10) + ",\"FOV\":" + bad + ",\"$type\":\"" +
                                       mapType + "\"},\"$type\":\"" + mapType + "\"}");
    auto* c = Make<ThirdPersonConfig>();
    // Distance was sound and stood before the bad record, but 9 is still not applied: a conversion
    // failure rejects the whole file. A number that is merely out of range costs only its own
    // record, as the next test shows.
    EXPECT_FLOAT_EQ(c->GetFloat("Aim", "Distance"), 2.0f);
    EXPECT_FLOAT_EQ(c->GetFloat("Aim", "FOV"), 40.0f);
    EXPECT_EQ(log.Count(platform::LogType::Error), 1u);
}

// Numbers that are not finite or leave their declared range: one error line naming the file and the
// key each, the built-in value stands, and the rest of the file applies.
TEST_F(ConfigTest, NumbersThatAreNotFiniteOrOutOfRangeKeepTheirDefaultsWithOneErrorEach) {
    // Takes the number as text so that NaN and 1e308 can be written as they stand. 1e308 fits a
    // double but is far beyond a float, so it counts as not finite.
    auto single = [](const std::string& v) { return "{\"$content\":" + v + ",\"$type\":\"System.Single\"}"; };
    auto range = [&](const std::string& v, const std::string& lo, const std::string& hi) {
        return "{\"$content\":[{\"$content\":\"Range\",\"$type\":\"System.String\"}," + single(v) + "," + single(lo) +
               "," + single(hi) + "],\"$type\":\"System.Object[]\"}";
    };
    // The limits in a file do not widen the built-in ones: 150 is refused although its own record
    // allows up to 200, because FOV is declared as 20 to 100. A bad limit spoils the record just
    // as a bad value does.
    struct Case {
        std::string fov;
        const char* says;
    } cases[] = {
        {range("NaN", "20", "100"), "Aim/FOV is not a finite number"},
        {range("1e308", "20", "100"), "Aim/FOV is not a finite number"},
        {range("-1e308", "20", "100"), "Aim/FOV is not a finite number"},
        {range("50", "-1e308", "100"), "Aim/FOV is not a finite number"},
        {range("150", "20", "200"), "Aim/FOV is outside its range 20.0 to 100.0"},
        {range("5", "0", "100"), "Aim/FOV is outside its range 20.0 to 100.0"},
        {range("50", "90", "30"), "Aim/FOV has its minimum above its maximum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // Each case expects exactly one error, so those of the case before must go.
        log.Clear();
        WriteFile("ThirdPersonConfig", "{\"Aim\":{\"FOV\":" + c.fov + ",\"Distance\":" + Range(3, 0, 10) +
                                           ",\"$type\":\"" + mapType + "\"},\"$type\":\"" + mapType + "\"}");
        auto* cfg = Make<ThirdPersonConfig>();
        EXPECT_FLOAT_EQ(cfg->GetFloat("Aim", "FOV"), 40.0f);
        // The minimum is checked too because the record is refused as a whole: value and limits
        // both stay built in.
        EXPECT_FLOAT_EQ(cfg->GetFloatMin("Aim", "FOV"), 20.0f);
        EXPECT_FLOAT_EQ(cfg->GetFloat("Aim", "Distance"), 3.0f);
        ASSERT_EQ(log.Count(platform::LogType::Error), 1u);
        const std::string line = log.Messages(platform::LogType::Error)[0];
        EXPECT_NE(line.find("ThirdPersonConfig.json"), std::string::npos) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
    }
    // Vectors and transition times too.
    log.Clear();
    auto vector3 = "{\"$content\":[{\"$content\":\"Vector3\",\"$type\":\"System.String\"}," + single("NaN") + "," +
                   single("0") + "," + single("0") + "],\"$type\":\"System.Object[]\"}";
    // Made before the new file is written, to learn the built-in offset. The file left by the last
    // case does not name TargetOffset.
    auto* before = Make<ThirdPersonConfig>();
    const Vector3 offset = before->GetVector3("Aim", "TargetOffset");
    WriteFile("ThirdPersonConfig", "{\"Aim\":{\"TargetOffset\":" + vector3 + ",\"$type\":\"" + mapType +
                                       "\"},\"Transitions\":{\"Aim\":" + single("1e308") +
                                       ",\"$type\":\"System.Collections.Generic.Dictionary`2[[System.String],[System.Single]]\"},"
                                       "\"$type\":\"" + mapType + "\"}");
    auto* cfg = Make<ThirdPersonConfig>();
    EXPECT_EQ(cfg->GetVector3("Aim", "TargetOffset"), offset);
    EXPECT_FLOAT_EQ(*cfg->Transitions.Find("Aim"), 0.25f);
    // One error for the vector and one for the transition time; neither hides the other.
    EXPECT_EQ(log.Count(platform::LogType::Error), 2u);
}

// Another class's parameter file where this class's belongs: refused whole, and every mode switch
// afterwards runs its transitions without an error.
TEST_F(ConfigTest, AnotherClassesFileIsRefusedWholeAndEveryModeStillSwitches) {
    for (const char* foreign : {"CollisionConfig", "FlyConfig", "CarConfig"}) {
        SCOPED_TRACE(foreign);
        std::string text;
        if (std::string(foreign) == "CollisionConfig") text = Make<CollisionConfig>()->SerializeToText();
        else if (std::string(foreign) == "FlyConfig") text = Make<FlyConfig>()->SerializeToText();
        else text = Make<CarConfig>()->SerializeToText();
        WriteFile("ThirdPersonConfig", text);
        // Cleared after the foreign config has been made, so that only messages from loading its
        // text into ThirdPersonConfig count.
        log.Clear();
        auto* c = Make<ThirdPersonConfig>();
        ASSERT_EQ(log.Count(platform::LogType::Error), 1u);
        EXPECT_NE(log.Messages(platform::LogType::Error)[0].find("another class"), std::string::npos)
            << log.Messages(platform::LogType::Error)[0];
        EXPECT_FLOAT_EQ(c->GetFloat("Default", "FOV"), 60.0f);
        // The names are copied first so that the loop does not walk Params while it switches
        // modes.
        std::vector<std::string> modes;
        for (const auto& [name, table] : c->Params) modes.push_back(name);
        ASSERT_GT(modes.size(), 3u);
        for (const std::string& mode : modes) {
            // The result is ignored because the set that is already current answers false, which
            // is no failure here.
            c->SetCameraMode(mode);
            // Five steps of 0.1 make 0.5 seconds, longer than a quarter-second switch, so the
            // current values must have reached the mode's own.
            for (int i = 0; i < 5; ++i) {
                engine().StepFrame(0.1f);
                c->AdvanceTransition();
            }
            EXPECT_FLOAT_EQ(c->GetFloat("FOV"), c->GetFloat(mode, "FOV")) << mode;
        }
        // Still just the refusal itself: a transition that missed a key would have added a line.
        EXPECT_EQ(log.Count(platform::LogType::Error), 1u) << log.Messages(platform::LogType::Error).back();
    }
}

// Built-in sets missing keys of the first set take its records, so a transition never lacks a key.
TEST_F(ConfigTest, IncompleteSetsTakeTheFirstSetsRecords) {
    auto* c = Make<ThirdPersonConfig>();
    Config::ParamTable partial;
    Config::AddRange(partial, "FOV", 30, 20, 100);
    std::vector<std::pair<std::string, Config::ParamTable>> sets;
    // A copy goes in, so the config keeps its own records. Default is set first because the first
    // set is the one that completes the others.
    sets.emplace_back("Default", Config::CopyTable(c->Params.At("Default")));
    sets.emplace_back("Thin", std::move(partial));
    OrderedTable<Config::ParamTable> table;
    for (auto& [name, t] : sets) table.Set(name, std::move(t));
    Config::CompleteSets(table);
    EXPECT_EQ(table.At("Thin").size(), table.At("Default").size());
    // Only missing records are filled in. The set's own FOV of 30 is not replaced by Default's 60.
    EXPECT_FLOAT_EQ(static_cast<const Config::RangeParam&>(*table.At("Thin").At("FOV")).value, 30.0f);
}

TEST_F(ConfigTest, UnreadableFileAndUntypedMapsOverlayNothing) {
    // The first text is not JSON at all; the second parses but carries no type names. Both must
    // leave the built-in values alone.
    for (std::string text : {std::string("{not json"), std::string("{\"Aim\":{\"FOV\":[\"Range\",1,2,3]}}")}) {
        WriteFile("ThirdPersonConfig", text);
        auto* c = Make<ThirdPersonConfig>();
        EXPECT_FLOAT_EQ(c->GetFloat("Aim", "FOV"), 40.0f) << text;
    }
}

TEST_F(ConfigTest, SelectionArraySelectsByIndex) {
    // The number after the tag is an index into the options that follow, counted from 0: 0 is
    // Simple, 1 Spherical and 2 Volumetric.
    std::string sel = "{\"$content\":[{\"$content\":\"Selection\",\"$type\":\"System.String\"},{\"$content\":2,\"$type\":"
                      "\"System.Int32\"},{\"$content\":\"Simple\",\"$type\":\"System.String\"},{\"$content\":\"Spherical\","
                      "\"$type\":\"System.String\"},{\"$content\":\"Volumetric\",\"$type\":\"System.String\"}],\"$type\":"
                      "\"System.Object[]\"}";
    WriteFile("CollisionConfig",
              "{\"Default\":{\"CollisionAlgorithm\":" + sel + ",\"$type\":\"" + mapType + "\"},\"$type\":\"" + mapType + "\"}");
    auto* c = Make<CollisionConfig>();
    EXPECT_EQ(c->GetSelection("CollisionAlgorithm"), "Volumetric");
}

TEST_F(ConfigTest, PackagedResourceIsReadWhenTheDataFileIsAbsent) {
    auto* c = Make<DeadConfig>();
    c->SetFloat("Default", "Angle", 33.0f);
    std::string text = c->SerializeToText();
    fs::create_directories(dir / "gen" / "Resources" / "Config");
    // Written below the generated data path set in SetUp. The data folder has no DeadConfig file,
    // so the reader falls back to this one.
    std::ofstream(dir / "gen" / "Resources" / "Config" / "DeadConfig.json") << text;
    auto* d = Make<DeadConfig>();
    EXPECT_FLOAT_EQ(d->GetFloat("Angle"), 33.0f);
    EXPECT_EQ(text.find("Transitions"), std::string::npos);  // one set: no transition table
}

TEST_F(ConfigTest, CopyIsDeepAndKeepsOptions) {
    auto* c = Make<CollisionConfig>();
    auto* copy = platform::Instantiate(c->gameObject())->GetComponent<CollisionConfig>();
    // Changing the copy must not reach the original, which would happen if both shared one record.
    copy->SetFloat("Default", "MinDistance", 3.0f);
    EXPECT_FLOAT_EQ(c->GetFloat("Default", "MinDistance"), 0.5f);
    EXPECT_EQ(copy->GetSelection("CollisionAlgorithm"), "Simple");
}

}  // namespace

namespace {

// The build writes the packaged files (the defaults with the game's tuning); reading one back
// must change nothing.
TEST(PackagedConfigTest, BuildWritesEveryClassAndReadingOneBackChangesNothing) {
    // These tests do without the ConfigTest fixture, since its private folder would hide the
    // packaged files. They therefore reset the engine themselves, before and after.
    platform::Engine::Instance().Reset();
    auto text = platform::Resources::LoadText("Config/ThirdPersonConfig");
    ASSERT_TRUE(text.has_value()) << "the build did not write the packaged camera parameter files";
    auto* config = GameObject::Create("Config")->AddComponent<ThirdPersonConfig>();
    // The config has already overlaid the packaged file on its defaults. Equal text means that
    // reading and writing lose nothing, down to the order of keys.
    EXPECT_EQ(config->SerializeToText(), *text);
    // Bodies stand on their feet: the on-foot camera looks at head height, crouching a little lower.
    EXPECT_FLOAT_EQ(config->GetVector3("Default", "TargetOffset").y, 1.6f);
    EXPECT_FLOAT_EQ(config->GetVector3("Crouch", "TargetOffset").y, 1.1f);
    EXPECT_FLOAT_EQ(config->GetFloat("Default", "DefaultYRotation"), 0.0f) << "level, so throws leave along the view";
    // For the other classes only the file's presence is checked, not its content.
    for (const char* cls : {"CollisionConfig", "CarConfig", "FlyConfig", "DeadConfig", "RTSConfig"})
        EXPECT_TRUE(platform::Resources::LoadText(std::string("Config/") + cls).has_value()) << cls;
    platform::Engine::Instance().Reset();
}

// At the wheel the camera sits well behind and above the car, so the road shows over its roof.
TEST(PackagedConfigTest, TheCarSetLooksOverTheCarFromBehind) {
    platform::Engine::Instance().Reset();
    auto* config = GameObject::Create("Config")->AddComponent<CarConfig>();
    EXPECT_FLOAT_EQ(config->GetFloat("Default", "Distance"), 7.0f);
    EXPECT_FLOAT_EQ(config->GetVector3("Default", "TargetOffset").y, 1.5f);
    // Only the relation is fixed: the tank's camera stays further back than the car's, whatever
    // the exact distance.
    EXPECT_GT(config->GetFloat("Tank", "Distance"), config->GetFloat("Default", "Distance"));
    platform::Engine::Instance().Reset();
}

}  // namespace
