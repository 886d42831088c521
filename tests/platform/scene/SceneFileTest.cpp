/*
 * Tests writing scene trees to JSON text and reading them back, together with the templates,
 * meshes and materials that such text refers to by name. Most cases build a tree or a literal JSON
 * string, pass it through SceneFile, then check both the resulting objects and the list of
 * reported problems. The fixture points the data folder at a private temporary directory, writes a
 * few asset files there and clears the asset caches, so lookups by name see that folder. A probe
 * component with one member of each interesting kind serves as the payload, and it records when
 * Awake ran and what it saw. The second half feeds in very deep nesting, numbers outside their
 * limits and files that cannot be read, and expects the sound parts to load with the rest
 * reported.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/JsonParser.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneLinks.h"
#include "tests/TestSupport.h"

using namespace platform;
using testing_support::EngineTest;

namespace {

enum class ProbeMood { Calm = 0, Angry = 1 };
// Gives the enum its text names, so a file can say "Angry" for 1. A name that matches neither
// value, such as "Sleepy", is expected to be reported against the member that holds it.
TypeInfo& DescribeType(TypeTag<ProbeMood>) {
    return TypeBuilder<ProbeMood>("Tests.ProbeMood").Value("Calm", ProbeMood::Calm).Value("Angry", ProbeMood::Angry).Info();
}

// Payload component for the tests: plain values, an enum, links to an object, a component and a
// transform, and a list of links. The remaining fields record what happened at wake time.
struct SceneProbe : GameBehaviour {
    int count = 0;
    // Stays -1 until Awake runs, then holds the count seen at that moment. A test can thus tell
    // "never woke" (-1) from "woke before its members were set" (0) and "woke with the file's
    // value".
    int countAtAwake = -1;
    // The out-of-range test expects this default to survive a bad value in the file, so changing
    // 1.5 here means changing that check too.
    float speed = 1.5f;
    std::string label;
    ProbeMood mood = ProbeMood::Calm;
    Ref<GameObject> target;
    Ref<SceneProbe> other;
    Ref<Transform> anchor;
    std::vector<Ref<GameObject>> list;
    bool awoke = false;
    void Awake() override {
        awoke = true;
        countAtAwake = count;
    }
};

// The reader and writer work from this description, not from the C++ struct, so a new probe field
// has no effect on files until it is listed here under the name the JSON uses.
void DescribeProbe() {
    // A function-local static runs the registration once per process, although SetUp calls this
    // function before each test.
    static const bool once = [] {
        TypeBuilder<SceneProbe>("Tests.SceneProbe")
            .Base<GameBehaviour>()
            .Field("count", &SceneProbe::count)
            .Field("speed", &SceneProbe::speed)
            .Field("label", &SceneProbe::label)
            .Field("mood", &SceneProbe::mood)
            .Field("target", &SceneProbe::target)
            .Field("other", &SceneProbe::other)
            .Field("anchor", &SceneProbe::anchor)
            .Field("list", &SceneProbe::list)
            .Field("awoke", &SceneProbe::awoke, MemberFlags::NonSerialized)
            .Field("countAtAwake", &SceneProbe::countAtAwake, MemberFlags::NonSerialized);
        return true;
    }();
    (void)once;
}

// Creates the parent folders first, so a test can name a file in a subfolder that does not exist
// yet. The stream is a temporary that closes at the end of the statement, so the content is on
// disk before the next line looks it up. Binary mode keeps the bytes as given.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Matches a substring of the reported path, not the whole of it, so a type name such as
// "Platform.Image" is enough to find a problem. It also means that a longer path containing the
// wanted one counts as a match.
bool Mentions(const std::vector<SceneProblem>& problems, const std::string& path) {
    for (auto& p : problems)
        if (p.path.find(path) != std::string::npos) return true;
    return false;
}

std::string LogText(const LogCapture& log) {
    std::string t;
    for (auto& m : log.Messages(LogType::Error)) t += m + "\n";
    return t;
}

// Joins the full problem texts, one per line, to show in the output when a check on the problem
// list fails.
std::string AllText(const std::vector<SceneProblem>& problems) {
    std::string t;
    for (auto& p : problems) t += p.Text() + "\n";
    return t;
}

// Gives each test a fresh data folder and empty asset caches, and puts the process-wide data paths
// back afterwards.
class SceneFileTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        DescribeProbe();
        // The data paths belong to the whole process, so they are saved before being replaced and
        // restored in TearDown. Otherwise later tests in the same process would look in a deleted
        // folder.
        savedData_ = Application::dataPath();
        savedGenerated_ = Application::generatedDataPath();
        // One folder per process: ctest runs the tests of this suite side by side.
        dir_ = std::filesystem::path(::testing::TempDir()) / ("scene_file_test_" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left, for example after a
        // crash that skipped TearDown.
        std::filesystem::remove_all(dir_);
        Application::SetDataPath(dir_.string());
        // This folder is not created, so nothing can be found through the generated data path and
        // lookups depend on the files the test wrote.
        Application::SetGeneratedDataPath((dir_ / "none").string());
        // Found assets are remembered by name. Clearing after the paths have changed makes the
        // next lookup read from the new folder instead of returning an object from a previous
        // test.
        RenderAssets::Clear();
        Resources::Clear();
        // Shared by several tests: the material "Red" and the template "Coin", whose probe has a
        // count of 5. The later checks rely on these exact values.
        WriteFile(dir_ / "Materials/Red.json", R"({"color":{"r":1.0,"g":0.0,"b":0.0,"a":1.0}})");
        WriteFile(dir_ / "Templates/Coin.json",
                  R"({"objects":[{"name":"Coin","components":[{"$type":"Tests.SceneProbe","count":5}]}]})");
    }
    void TearDown() override {
        // Undoes SetUp in roughly reverse order. The caches are emptied while the engine is still
        // up, before the base class takes it down.
        std::filesystem::remove_all(dir_);
        Application::SetDataPath(savedData_);
        Application::SetGeneratedDataPath(savedGenerated_);
        RenderAssets::Clear();
        Resources::Clear();
        EngineTest::TearDown();
    }

    std::filesystem::path dir_;
    std::string savedData_, savedGenerated_;
};

TEST_F(SceneFileTest, AWrittenTreeReadsBackWithItsValuesLinksAndAssetsAndWritesTheSameText) {
    GameObject* root = GameObject::Create("Root");
    root->set_tag("Player");
    root->set_layer(LayerNames::NameToLayer("Water"));
    root->isStatic = true;
    root->transform()->set_localPosition(Vector3(1.5f, -2.0f, 300.25f));
    root->transform()->set_localRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
    root->transform()->set_localScale(Vector3(2.0f, 3.0f, 4.0f));
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(root->transform(), false);
    child->SetActive(false);
    auto* probe = root->AddComponent<SceneProbe>();
    probe->count = 42;
    // 0.1f has no exact binary form, and the check after reading compares for exact equality, so
    // the written digits must be enough to restore the same float.
    probe->speed = 0.1f;
    // Holds both characters that JSON must escape inside a string, so a writer that left them bare
    // would break the text or change the value.
    probe->label = "quote \" and \\ slash";
    probe->mood = ProbeMood::Angry;
    probe->target = child;
    probe->anchor = child->transform();
    auto* childProbe = child->AddComponent<SceneProbe>();
    probe->other = childProbe;
    // Links to a child, to the probe's own object and to nothing. The empty entry must keep its
    // place, which is why the size is later checked to be 3 and not 2.
    probe->list = {child, root, nullptr};
    probe->set_enabled(false);
    std::vector<SceneProblem> problems;
    GameObject* coin = SceneFile::FindTemplate("Coin", &problems);
    ASSERT_NE(coin, nullptr) << AllText(problems);
    // The coin is not part of the written tree, so this link has to go out as a template reference
    // by name, unlike the links between root and child, which use ids inside the file.
    childProbe->target = coin;
    child->AddComponent<MeshFilter>()->set_sharedMesh(Mesh::Primitive(PrimitiveType::Sphere));
    child->AddComponent<MeshRenderer>()->set_sharedMaterial(RenderAssets::FindMaterial("Red"));
    auto* box = child->AddComponent<BoxCollider>();
    box->set_size(Vector3(1.0f, 2.0f, 3.0f));
    box->set_isTrigger(true);

    std::string text = SceneFile::Write({root}, false, &problems);
    EXPECT_TRUE(problems.empty()) << AllText(problems);
    // The original tree is destroyed before reading, so the links checked below can be met only by
    // the newly read objects. The coin is not under root and stays alive, which lets its pointer
    // be compared afterwards.
    Object::DestroyImmediate(root);

    SceneLoad load = SceneFile::Read(text, "tree.json");
    ASSERT_TRUE(load.problems.empty()) << AllText(load.problems);
    ASSERT_EQ(load.roots.size(), 1u);
    GameObject* r = load.roots[0];
    EXPECT_EQ(r->tag(), "Player");
    EXPECT_EQ(r->layer(), LayerNames::NameToLayer("Water"));
    EXPECT_TRUE(r->isStatic);
    EXPECT_EQ(r->transform()->localScale().z, 4.0f);
    ASSERT_EQ(r->transform()->childCount(), 1);
    GameObject* c = r->transform()->GetChild(0)->gameObject();
    EXPECT_FALSE(c->activeSelf());
    auto* p = r->GetComponent<SceneProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 42);
    EXPECT_EQ(p->speed, 0.1f);
    EXPECT_EQ(p->label, "quote \" and \\ slash");
    EXPECT_EQ(p->mood, ProbeMood::Angry);
    EXPECT_FALSE(p->enabled());
    EXPECT_EQ(p->target.get(), c);
    EXPECT_EQ(p->anchor.get(), c->transform());
    EXPECT_EQ(p->other.get(), c->GetComponent<SceneProbe>());
    ASSERT_EQ(p->list.size(), 3u);
    EXPECT_EQ(p->list[0].get(), c);
    EXPECT_EQ(p->list[1].get(), r);
    EXPECT_EQ(p->list[2].get(), nullptr);
    // The very same template object as before, not a second reading of Coin.json.
    EXPECT_EQ(c->GetComponent<SceneProbe>()->target.get(), coin);
    EXPECT_EQ(c->GetComponent<MeshFilter>()->sharedMesh(), Mesh::Primitive(PrimitiveType::Sphere));
    EXPECT_EQ(c->GetComponent<MeshRenderer>()->sharedMaterial(), RenderAssets::FindMaterial("Red"));
    EXPECT_EQ(c->GetComponent<BoxCollider>()->size(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(c->GetComponent<BoxCollider>()->isTrigger());

    // Writing the loaded tree must give the same text character for character. This also covers
    // what has no check of its own above, such as the position and the rotation, and it requires
    // ids and member order to come out the same on each write.
    EXPECT_EQ(SceneFile::Write(load.roots, false), text);
}

// Interface trees: a rect transform takes the place of the plain one while the file is read, and the
// children read after it hang under it; sprites are written as the picture they show.
TEST_F(SceneFileTest, ACanvasTreeReadsBackToTheSameRectanglesPicturesAndTexts) {
    std::filesystem::create_directories(dir_ / "UI");
    // The 16 bytes are 2 x 2 pixels of 4 bytes each. The picture has to exist under the data
    // folder because the sprite is loaded from it and later written as its relative path.
    ASSERT_TRUE(WritePng((dir_ / "UI/dot.png").string(), 2, 2, std::vector<std::uint8_t>(16, 255)));
    GameObject* root = GameObject::Create("UI");
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = Vector2(1920.0f, 1080.0f);
    GameObject* panel = GameObject::Create("Panel");
    auto* panelRect = panel->AddComponent<RectTransform>();
    panelRect->SetParent(root->transform(), false);
    panelRect->set_anchorMin(Vector2(0.0f, 0.0f));
    panelRect->set_anchorMax(Vector2(1.0f, 0.5f));
    panelRect->set_sizeDelta(Vector2(-20.0f, 0.0f));
    GameObject* icon = GameObject::Create("Icon");
    auto* iconRect = icon->AddComponent<RectTransform>();
    iconRect->SetParent(panelRect, false);
    iconRect->set_anchorMin(Vector2(1.0f, 1.0f));
    iconRect->set_anchorMax(Vector2(1.0f, 1.0f));
    iconRect->set_pivot(Vector2(1.0f, 1.0f));
    iconRect->set_sizeDelta(Vector2(64.0f, 32.0f));
    iconRect->set_anchoredPosition(Vector2(-8.0f, -4.0f));
    auto* image = icon->AddComponent<Image>();
    image->set_sprite(TextureAssets::LoadSprite("UI/dot.png"));
    image->type = Image::Type::Filled;
    image->set_fillAmount(0.25f);
    image->set_color(Color(1.0f, 0.5f, 0.0f, 0.75f));
    auto* label = icon->AddComponent<Text>();
    label->set_text("AMMO 30");
    label->fontSize = 24;
    label->alignment = TextAnchor::MiddleRight;
    auto* probe = root->AddComponent<SceneProbe>();
    // The field is a link to the base Transform while the object carries a RectTransform. After
    // reading, it must lead to the rect transform that replaced the plain one, which the check
    // against rect confirms.
    probe->anchor = iconRect;

    std::vector<SceneProblem> problems;
    std::string text = SceneFile::Write({root}, false, &problems);
    EXPECT_TRUE(problems.empty()) << AllText(problems);
    // The corners are computed before the tree is destroyed, since iconRect goes away with it.
    // Comparing them after loading tests the combined effect of anchors, pivot, size and parent
    // chain, not just the separate values.
    Vector3 corners[4];
    iconRect->GetWorldCorners(corners);
    Object::DestroyImmediate(root);

    SceneLoad load = SceneFile::Read(text, "ui.json");
    ASSERT_TRUE(load.problems.empty()) << AllText(load.problems);
    ASSERT_EQ(load.roots.size(), 1u);
    GameObject* icon2 = load.roots[0]->transform()->GetChild(0)->GetChild(0)->gameObject();
    // The cast fails if the object was left with a plain transform, so the null check must come
    // before the use of any rectangle member.
    auto* rect = dynamic_cast<RectTransform*>(icon2->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->parent(), load.roots[0]->transform()->GetChild(0));
    EXPECT_EQ(rect->pivot(), Vector2(1.0f, 1.0f));
    EXPECT_EQ(rect->anchoredPosition(), Vector2(-8.0f, -4.0f));
    Vector3 read[4];
    rect->GetWorldCorners(read);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(read[i], corners[i]) << i;
    auto* img = icon2->GetComponent<Image>();
    ASSERT_NE(img, nullptr);
    ASSERT_NE(img->sprite(), nullptr);
    EXPECT_EQ(TextureAssets::PathOf(img->sprite().get()), "UI/dot.png");
    EXPECT_EQ(img->type, Image::Type::Filled);
    EXPECT_EQ(img->fillAmount(), 0.25f);
    EXPECT_EQ(img->color(), Color(1.0f, 0.5f, 0.0f, 0.75f));
    EXPECT_EQ(icon2->GetComponent<Text>()->text(), "AMMO 30");
    EXPECT_EQ(icon2->GetComponent<Text>()->alignment, TextAnchor::MiddleRight);
    EXPECT_EQ(load.roots[0]->GetComponent<SceneProbe>()->anchor.get(), rect);
    EXPECT_EQ(load.roots[0]->GetComponent<CanvasScaler>()->referenceResolution, Vector2(1920.0f, 1080.0f));
    EXPECT_EQ(SceneFile::Write(load.roots, false), text);
}

// The sprite is cut from a texture made in memory, so there is no picture file for the text to
// name. The writer must report this against the Image component.
TEST_F(SceneFileTest, ASpriteMadeInCodeIsReportedAndLeftOut) {
    GameObject* root = GameObject::Create("Icon");
    root->AddComponent<RectTransform>();
    auto tex = std::make_shared<Texture2D>(2, 2);
    root->AddComponent<Image>()->set_sprite(TextureAssets::CreateSprite(tex, Rect(0.0f, 0.0f, 2.0f, 2.0f)));
    std::vector<SceneProblem> problems;
    SceneFile::Write({root}, false, &problems);
    EXPECT_TRUE(Mentions(problems, "Platform.Image"));
}

TEST_F(SceneFileTest, LinksAreNumberedOnlyWhereSomethingLinksToThem) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    a->AddComponent<SceneProbe>()->target = b;
    std::string text = SceneFile::Write({a, b}, false);
    // The values below are pointers and references into this document, so it has to stay in a
    // local variable for as long as they are used.
    json::Document doc = json::Parse(text);
    const json::Value& objects = *doc.Root().Find("objects");
    ASSERT_EQ(objects.Size(), 2u);
    // Nothing links to A, so it has no "$id". B is the first object linked to and gets 1, and the
    // probe's target then reads {"object":1}.
    EXPECT_EQ(objects.Items()[0].Find("$id"), nullptr);
    ASSERT_NE(objects.Items()[1].Find("$id"), nullptr);
    EXPECT_EQ(objects.Items()[1].Find("$id")->AsInt(), 1);
    const json::Value& probe = objects.Items()[0].Find("components")->Items()[0];
    EXPECT_EQ(probe.Find("$id"), nullptr);
    EXPECT_EQ(probe.Find("target")->Find("object")->AsInt(), 1);
    // Members left as a new component has them are not written.
    EXPECT_EQ(probe.Find("count"), nullptr);
    EXPECT_EQ(probe.Find("other"), nullptr);
}

TEST_F(SceneFileTest, ALinkOutsideTheFileIsWrittenAsNullAndReported) {
    GameObject* a = GameObject::Create("A");
    GameObject* elsewhere = GameObject::Create("Elsewhere");
    a->AddComponent<SceneProbe>()->target = elsewhere;
    std::vector<SceneProblem> problems;
    std::string text = SceneFile::Write({a}, false, &problems);
    json::Document doc = json::Parse(text);
    // The target key does not appear in the text at all, so reading it back would leave the member
    // at its empty default.
    EXPECT_EQ(doc.Root().Find("objects")->Items()[0].Find("components")->Items()[0].Find("target"), nullptr) << text;
    // The form of a problem path: position in the file, then the object name or component type in
    // brackets, then the member. The tests for damaged files below expect the same form.
    EXPECT_TRUE(Mentions(problems, "objects[0](A).components[0](Tests.SceneProbe).target")) << AllText(problems);
}

// One damaged input: a label for the failure output, the whole file text and the path at which the
// problem must be reported.
struct Damage {
    const char* what;
    std::string text;
    std::string path;  // where the problem is reported
};

// Each damaged file still loads its sound object "Rest" with its value.
TEST_F(SceneFileTest, DamagedFilesLoadTheRestAndReportWhere) {
    const std::string rest = R"({"name":"Rest","components":[{"$type":"Tests.SceneProbe","count":7}]})";
    // Puts the broken object first and the sound one second, so the expected paths start with
    // objects[0], and finding "Rest" proves that reading went on past the damage. The case with a
    // repeated id builds its own text, because there the problem belongs to the second object.
    auto file = [&](const std::string& broken) { return R"({"objects":[)" + broken + "," + rest + "]}"; };
    const std::vector<Damage> cases = {
        {"unknown type", file(R"({"name":"B","components":[{"$type":"No.Such.Type"}]})"),
         "objects[0](B).components[0](No.Such.Type)"},
        {"unknown member", file(R"({"name":"B","components":[{"$type":"Tests.SceneProbe","nosuch":1,"count":3}]})"),
         "objects[0](B).components[0](Tests.SceneProbe).nosuch"},
        {"broken link", file(R"({"name":"B","components":[{"$type":"Tests.SceneProbe","target":{"object":99}}]})"),
         "objects[0](B).components[0](Tests.SceneProbe).target"},
        {"link of the wrong form", file(R"({"name":"B","components":[{"$type":"Tests.SceneProbe","target":"B"}]})"),
         "objects[0](B).components[0](Tests.SceneProbe).target"},
        {"missing template", file(R"({"name":"B","components":[{"$type":"Tests.SceneProbe","target":{"template":"Gone"}}]})"),
         "objects[0](B).components[0](Tests.SceneProbe).target"},
        {"wrong value type", file(R"({"name":"B","components":[{"$type":"Tests.SceneProbe","count":"many"}]})"),
         "objects[0](B).components[0](Tests.SceneProbe).count"},
        {"unknown enum name", file(R"({"name":"B","components":[{"$type":"Tests.SceneProbe","mood":"Sleepy"}]})"),
         "objects[0](B).components[0](Tests.SceneProbe).mood"},
        {"bad position", file(R"({"name":"B","position":[1,2,3]})"), "objects[0](B).position"},
        {"unknown layer", file(R"({"name":"B","layer":"NoSuchLayer"})"), "objects[0](B).layer"},
        {"unknown tag", file(R"({"name":"B","tag":"NoSuchTag"})"), "objects[0](B).tag"},
        {"unknown material", file(R"({"name":"B","components":[{"$type":"Platform.MeshRenderer","sharedMaterials":["Nope"]}]})"),
         "objects[0](B).components[0](Platform.MeshRenderer).sharedMaterials"},
        {"component of no component type", file(R"({"name":"B","components":[{"$type":"Platform.Vector3"}]})"),
         "objects[0](B).components[0](Platform.Vector3)"},
        {"id used twice", R"({"objects":[{"name":"B","$id":1},{"name":"Rest","$id":1,"components":[{"$type":"Tests.SceneProbe","count":7}]}]})",
         "objects[1](Rest).$id"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // Each case starts from an empty engine. Otherwise the search by name could find the
        // "Rest" of the previous case and hide that this one failed to load.
        engine().Reset();
        SceneLoad load = SceneFile::Read(d.text, "damaged.json");
        EXPECT_TRUE(Mentions(load.problems, d.path)) << AllText(load.problems);
        // Problems name the file being read, even when a missing template is the cause: a link to
        // "Gone" is reported in damaged.json at the linking member.
        for (auto& p : load.problems) EXPECT_EQ(p.file, "damaged.json");
        GameObject* r = GameObject::Find("Rest");
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->GetComponent<SceneProbe>(), nullptr);
        EXPECT_EQ(r->GetComponent<SceneProbe>()->count, 7);
    }
}

TEST_F(SceneFileTest, CutOffTextLoadsTheObjectsBeforeTheCut) {
    std::string whole = R"({"objects":[{"name":"First","components":[{"$type":"Tests.SceneProbe","count":7}]},)"
                        R"({"name":"Second","children":[{"name":"Deep"}]}]})";
    // The three cuts fall inside the name "Second", just before the text of "Deep" within its
    // opened string, and after the children array is closed but before the outer object is. In
    // each of them "First" is already complete and must load with its count of 7.
    for (size_t cut : {whole.find("Second") + 3, whole.find("Deep"), whole.size() - 3}) {
        SCOPED_TRACE(cut);
        engine().Reset();
        SceneLoad load = SceneFile::Read(whole.substr(0, cut), "cut.json");
        ASSERT_FALSE(load.problems.empty());
        // The cut must be the first problem listed, ahead of any that follow from it.
        EXPECT_NE(load.problems.front().message.find("cut off"), std::string::npos) << AllText(load.problems);
        GameObject* first = GameObject::Find("First");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetComponent<SceneProbe>()->count, 7);
    }
    engine().Reset();
    // Here the text ends right after the array opens, before any object, so there is a problem to
    // report and nothing to load.
    SceneLoad none = SceneFile::Read("{\"objects\":[", "cut.json");
    EXPECT_FALSE(none.problems.empty());
    EXPECT_TRUE(none.roots.empty());
}

// Covers text of the wrong shape as well as text that is not JSON: an array at the top, and an
// "objects" member that is a number. Unlike the damaged files above, these offer no object to
// save.
TEST_F(SceneFileTest, TextThatIsNoSceneIsReportedAndLoadsNothing) {
    for (const char* text : {"", "[1,2]", "{\"objects\":5}", "nonsense"}) {
        SCOPED_TRACE(text);
        SceneLoad load = SceneFile::Read(text, "odd.json");
        EXPECT_FALSE(load.problems.empty());
        EXPECT_TRUE(load.roots.empty());
    }
}

TEST_F(SceneFileTest, ATemplateIsReadOnceAndCopiesCarryItsValues) {
    std::vector<SceneProblem> problems;
    GameObject* coin = SceneFile::FindTemplate("Coin", &problems);
    ASSERT_NE(coin, nullptr) << AllText(problems);
    EXPECT_TRUE(coin->isTemplate());
    // The second lookup must return the same pointer, which is what lets links to a template be
    // compared by identity elsewhere in these tests.
    EXPECT_EQ(SceneFile::FindTemplate("Coin"), coin);
    // A template holds its values but does not wake. The copy made by Instantiate carries the
    // count of 5 from the file and does wake.
    EXPECT_FALSE(coin->GetComponent<SceneProbe>()->awoke);
    GameObject* copy = Instantiate(coin);
    ASSERT_NE(copy->GetComponent<SceneProbe>(), nullptr);
    EXPECT_EQ(copy->GetComponent<SceneProbe>()->count, 5);
    EXPECT_TRUE(copy->GetComponent<SceneProbe>()->awoke);
    // The problem names the file that was looked for, built from the template name. The list still
    // belongs to the earlier lookup, so the check takes the last entry.
    EXPECT_EQ(SceneFile::FindTemplate("Missing", &problems), nullptr);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.back().file, "Templates/Missing.json");
}

// Reading Ping asks for Pong, which asks for Ping again before Ping is finished. The inner request
// must get the object already being read, or the two would load each other without end. Following
// both links therefore leads back to the same ping pointer.
TEST_F(SceneFileTest, TemplatesThatLinkEachOtherResolveBothWays) {
    WriteFile(dir_ / "Templates/Ping.json",
              R"({"objects":[{"name":"Ping","components":[{"$type":"Tests.SceneProbe","target":{"template":"Pong"}}]}]})");
    WriteFile(dir_ / "Templates/Pong.json",
              R"({"objects":[{"name":"Pong","components":[{"$type":"Tests.SceneProbe","target":{"template":"Ping"}}]}]})");
    std::vector<SceneProblem> problems;
    GameObject* ping = SceneFile::FindTemplate("Ping", &problems);
    ASSERT_NE(ping, nullptr);
    EXPECT_TRUE(problems.empty()) << AllText(problems);
    GameObject* pong = ping->GetComponent<SceneProbe>()->target.get();
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->GetComponent<SceneProbe>()->target.get(), ping);
    // A linked template is written by its name, and its contents are not copied into the file that
    // links to it.
    json::Document doc = json::Parse(SceneFile::Write({ping}, false));
    const json::Value* link = doc.Root().Find("objects")->Items()[0].Find("components")->Items()[0].Find("target");
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->Find("template"), nullptr);
    EXPECT_EQ(link->Find("template")->AsString(), "Pong");
}

TEST_F(SceneFileTest, ASceneFromAFileWakesTogetherAndKeepsInactiveObjectsAsleep) {
    // Both links point forwards: the render settings name id 3 and the first object names id 2
    // before either has been read. Id 3 sits on the Light component and not on its object, yet the
    // link uses the same "object" key, so ids are shared between objects and components.
    WriteFile(dir_ / "Scenes/Probe.json",
              R"({"renderSettings":{"fog":true,"fogEndDistance":900.0,"sun":{"object":3}},"objects":[)"
              R"({"name":"Awake","components":[{"$type":"Tests.SceneProbe","target":{"object":2}}]},)"
              R"({"name":"Asleep","$id":2,"active":false,"components":[{"$type":"Tests.SceneProbe"}]},)"
              R"({"name":"Sun","components":[{"$type":"Platform.Light","$id":3,"type":"Directional"}]}]})");
    // The registered name leads to Scenes/Probe.json under the data folder, and it must be
    // registered before it is loaded. The checks follow the load directly, with no frame run in
    // between.
    SceneFile::RegisterScene("Probe");
    SceneManager::LoadScene("Probe");
    EXPECT_EQ(log.Count(LogType::Error), 0u) << LogText(log);
    GameObject* awake = GameObject::Find("Awake");
    ASSERT_NE(awake, nullptr);
    EXPECT_TRUE(awake->GetComponent<SceneProbe>()->awoke);
    // The inactive object is reached through the link and not by a search, which also shows that a
    // link to an inactive object is resolved.
    GameObject* asleep = awake->GetComponent<SceneProbe>()->target.get();
    ASSERT_NE(asleep, nullptr);
    EXPECT_FALSE(asleep->activeSelf());
    EXPECT_FALSE(asleep->GetComponent<SceneProbe>()->awoke);
    EXPECT_TRUE(RenderSettings::fog);
    EXPECT_EQ(RenderSettings::fogEndDistance, 900.0f);
    ASSERT_NE(RenderSettings::sun.get(), nullptr);
    EXPECT_EQ(RenderSettings::sun->type, LightType::Directional);
}

// Read outside a scene builder, objects wake once their members are read, in file order.
TEST_F(SceneFileTest, ObjectsReadIntoARunningSceneWakeWithTheirMembersSet) {
    SceneLoad load = SceneFile::Read(
        R"({"objects":[{"name":"A","components":[{"$type":"Tests.SceneProbe","count":4}],"children":[)"
        R"({"name":"Kid","components":[{"$type":"Tests.SceneProbe","count":6}]}]},)"
        R"({"name":"Off","active":false,"components":[{"$type":"Tests.SceneProbe","count":8}]}]})",
        "running.json");
    ASSERT_TRUE(load.problems.empty()) << AllText(load.problems);
    ASSERT_EQ(load.roots.size(), 2u);
    auto* a = load.roots[0]->GetComponent<SceneProbe>();
    EXPECT_TRUE(load.roots[0]->activeSelf());
    // A value of 4 means the member was set before Awake. With the order reversed it would be 0,
    // the default of count, and -1 would mean that Awake had not run.
    EXPECT_EQ(a->countAtAwake, 4);
    EXPECT_EQ(load.roots[0]->transform()->GetChild(0)->gameObject()->GetComponent<SceneProbe>()->countAtAwake, 6);
    EXPECT_FALSE(load.roots[1]->activeSelf());
    // An inactive object is loaded with its components but does not wake, the same as when a scene
    // file is loaded through the scene manager.
    EXPECT_FALSE(load.roots[1]->GetComponent<SceneProbe>()->awoke);
}

TEST_F(SceneFileTest, AMissingSceneFileIsLoggedAsAnErrorNamingIt) {
    SceneFile::RegisterScene("Absent");
    SceneManager::LoadScene("Absent");
    // Exactly one error, so a missing scene file is not logged again by a later step of the load.
    // The text must contain the path of the file, which tells the reader where to put it.
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_NE(LogText(log).find("Scenes/Absent.json"), std::string::npos) << LogText(log);
}

TEST_F(SceneFileTest, MeshAndMaterialFilesAreReadByNameAndBadOnesReported) {
    WriteFile(dir_ / "Meshes/Tri.json",
              R"({"vertices":[{"x":0,"y":0,"z":0},{"x":1,"y":0,"z":0},{"x":0,"y":1,"z":0}],"triangles":[0,1,2]})");
    // There is one vertex, so 0 is the only valid index, and the triangle's 1 and 2 point past the
    // end. The whole mesh is refused, not trimmed.
    WriteFile(dir_ / "Meshes/Bad.json", R"({"vertices":[{"x":0,"y":0,"z":0}],"triangles":[0,1,2]})");
    WriteFile(dir_ / "Materials/Odd.json", R"({"shader":"No/Such/Shader"})");
    auto tri = RenderAssets::FindMesh("Tri");
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->vertexCount(), 3);
    // The file gives no normals, so one for each of the three vertices must have been supplied
    // while loading.
    EXPECT_EQ(tri->normals().size(), 3u);
    EXPECT_EQ(RenderAssets::FindMesh("Tri"), tri);
    std::string problem;
    EXPECT_EQ(RenderAssets::FindMesh("Bad", &problem), nullptr);
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(RenderAssets::FindMaterial("Odd", &problem), nullptr);
    EXPECT_NE(problem.find("No/Such/Shader"), std::string::npos);
    // Red.json does exist at that path, so the null result comes from the form of the name: an
    // asset is asked for by its name, not by a path that climbs out of the folder.
    EXPECT_EQ(RenderAssets::FindMaterial("../Materials/Red", &problem), nullptr);
    auto red = RenderAssets::FindMaterial("Red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->color(), Color(1.0f, 0.0f, 0.0f, 1.0f));
}

}  // namespace

// ---- Nesting: deep files load what the engine can hold and report the rest. ----

namespace {

// Its single member can hold a value of any described type, which the file names with "$type".
// That allows values nested inside one another to any depth.
struct DeepProbe : GameBehaviour {
    Box value;
};

void DescribeDeepProbe() {
    static const bool once = [] {
        TypeBuilder<DeepProbe>("Tests.DeepProbe").Base<GameBehaviour>().Field("value", &DeepProbe::value);
        return true;
    }();
    (void)once;
}

// A root "L" with `levels` objects nested under each other, then (with `rest`) a root "Rest".
std::string NestedObjects(int levels, bool rest = true) {
    // Needs at least one level. With 0, the array would begin with a comma when the "Rest" root is
    // added, which is not JSON.
    std::string t = R"({"objects":[)";
    // An outer level takes 24 characters to open and 2 to close, so 28 per level covers the chain
    // and 64 covers the wrapper and "Rest". This avoids regrowing a string that reaches millions
    // of characters.
    t.reserve(static_cast<size_t>(levels) * 28 + 64);
    // The innermost object has no children array, so one closing "]}" fewer than the number of
    // levels is needed. Three levels give two openers, one plain object and two closers.
    for (int i = 0; i < levels; ++i) t += i + 1 < levels ? R"({"name":"L","children":[)" : R"({"name":"L"})";
    for (int i = 1; i < levels; ++i) t += "]}";
    return t + (rest ? R"(,{"name":"Rest"}]})" : "]}");
}

// Counts the objects from go down through first children, so a lone object gives 1. It walks in a
// loop because the chains here are up to a thousand objects long.
int ChainDepth(GameObject* go) {
    int depth = 1;
    for (Transform* t = go->transform(); t->childCount() > 0; t = t->GetChild(0)) ++depth;
    return depth;
}

// Like AllText but with the messages alone, leaving out the file and the path.
std::string Messages(const std::vector<SceneProblem>& problems) {
    std::string t;
    for (auto& p : problems) t += p.message + "\n";
    return t;
}

struct DeepCase {
    int levels;
    bool parses;  // the parser takes 100,000 levels of text, two per object level
};

TEST_F(SceneFileTest, ObjectsNestedBeyondTheLimitAreCutAndReportedInScenesAndTemplates) {
    // A chain of N objects takes 2N + 1 levels of text: the outer braces, the objects array, N
    // objects and N - 1 children arrays. So 49999 gives 99999 and just fits the parser, while
    // 100000 gives 200001 and does not parse. Both 13000 and 49999 lie far above the object limit.
    const std::vector<DeepCase> cases = {{13000, true}, {49999, true}, {100000, false}};
    for (const DeepCase& c : cases) {
        SCOPED_TRACE(c.levels);
        engine().Reset();
        // The template name is the same in each round, so without clearing, FindTemplate would
        // return the tree from the previous round and not read the rewritten file.
        Resources::Clear();
        std::string text = NestedObjects(c.levels);
        SceneLoad scene = SceneFile::Read(text, "deep.json");
        WriteFile(dir_ / "Templates/Deep.json", NestedObjects(c.levels, false));
        std::vector<SceneProblem> problems;
        GameObject* deepTemplate = SceneFile::FindTemplate("Deep", &problems);
        for (const std::vector<SceneProblem>* list : {&scene.problems, &problems}) {
            // One problem for the whole cut, not one for each dropped object: with 13000 levels,
            // 12000 objects are left out and still a single entry is expected.
            ASSERT_EQ(list->size(), 1u) << AllText(*list);
            const std::string expected = c.parses ? "objects nested deeper than 1000 levels" : "nesting deeper than 100000";
            EXPECT_NE(list->front().message.find(expected), std::string::npos) << AllText(*list);
        }
        EXPECT_EQ(scene.problems.front().file, "deep.json");
        EXPECT_EQ(problems.front().file, "Templates/Deep.json");
        // When the text itself does not parse, nothing is kept. When it does parse, the chain is
        // cut at the limit and the sibling "Rest" still loads.
        if (!c.parses) {
            EXPECT_TRUE(scene.roots.empty());
            EXPECT_EQ(deepTemplate, nullptr);
            continue;
        }
        ASSERT_EQ(scene.roots.size(), 2u);
        EXPECT_EQ(ChainDepth(scene.roots[0]), SceneFile::kMaxObjectDepth);
        EXPECT_EQ(scene.roots[1]->name(), "Rest");
        ASSERT_NE(deepTemplate, nullptr);
        EXPECT_EQ(ChainDepth(deepTemplate), SceneFile::kMaxObjectDepth);
        // The engine copies and destroys trees that deep.
        GameObject* copy = Instantiate(deepTemplate);
        EXPECT_EQ(ChainDepth(copy), SceneFile::kMaxObjectDepth);
        Object::DestroyImmediate(copy);
    }
}

TEST_F(SceneFileTest, AMemberValueNestedAsDeepAsTheParserAllowsIsReportedAndTheObjectLoads) {
    DescribeDeepProbe();
    using Nested = Dictionary<std::string, Box>;
    // The type's own registered name is used in the text, so the test does not depend on how names
    // of dictionary types are spelled.
    const std::string name = TypeOf<Nested>().FullName();
    // 400 lies below the reader's limit and loads whole. The largest value fills the parser
    // exactly: five levels enclose the member value (root, objects, object, components, component)
    // and the innermost dictionary adds one, so levels + 6 equals kMaxDepth.
    for (int levels : {400, 13000, static_cast<int>(json::kMaxDepth) - 6}) {
        SCOPED_TRACE(levels);
        engine().Reset();
        std::string value;
        // Two rounds give {"a":{"a":{"$type":N},"$type":N},"$type":N}. Each outer "$type" comes
        // after the nested value, so the reader cannot count on meeting the type first.
        for (int i = 0; i < levels; ++i) value += R"({"a":)";
        value += R"({"$type":")" + name + R"("})";
        for (int i = 0; i < levels; ++i) value += R"(,"$type":")" + name + R"("})";
        std::string text = R"({"objects":[{"name":"Holder","components":[{"$type":"Tests.DeepProbe","value":)" + value +
                           R"(}]},{"name":"Rest"}]})";
        SceneLoad load = SceneFile::Read(text, "deepvalue.json");
        ASSERT_EQ(load.roots.size(), 2u) << AllText(load.problems);
        auto* probe = load.roots[0]->GetComponent<DeepProbe>();
        ASSERT_NE(probe, nullptr);
        if (levels < static_cast<int>(json::kCallerStackDepth)) {
            EXPECT_TRUE(load.problems.empty()) << AllText(load.problems);
            EXPECT_NE(probe->value.As<Nested>(), nullptr);
            continue;
        }
        ASSERT_EQ(load.problems.size(), 1u) << AllText(load.problems);
        EXPECT_EQ(load.problems[0].path, "objects[0](Holder).components[0](Tests.DeepProbe).value");
        EXPECT_NE(load.problems[0].message.find("nested deeper than 512 levels"), std::string::npos) << Messages(load.problems);
        // What is within the limit is read; the deeper levels are left out.
        int depth = 0;
        // Follows "a" from one dictionary to the next and stops when the box does not hold one,
        // which is how the cut end shows. The expected count equals the limit, so neither more nor
        // fewer levels may be kept.
        for (Box level = probe->value; Nested* d = level.As<Nested>(); level = d->ContainsKey("a") ? d->at("a") : Box()) ++depth;
        EXPECT_EQ(depth, static_cast<int>(json::kCallerStackDepth));
        EXPECT_NE(load.roots[1], nullptr);
    }
}

// Numbers that are not finite or leave their declared range: one problem each, naming the file and
// the member, and the member keeps its default.
TEST_F(SceneFileTest, NumbersThatAreNotFiniteOrOutOfRangeKeepTheirDefaults) {
    // The value is pasted into the JSON without quotes, so NaN and Infinity reach the parser as
    // bare words, which standard JSON does not have. The last field is the part of the message
    // that must appear.
    struct Case {
        const char* member;
        const char* value;
        const char* says;
    } cases[] = {
        {"spatialBlend", "NaN", "Not a finite number"},
        {"minDistance", "1e308", "out of its range 0.0 to 1000000.0"},
        {"maxDistance", "-1e308", "out of its range 0.0 to 1000000.0"},
        {"maxDistance", "Infinity", "Not a finite number"},
        {"volume", "5", "out of its range 0.0 to 1.0"},
        {"spatialBlend", "-0.5", "out of its range 0.0 to 1.0"},
        {"minDistance", "-3", "out of its range 0.0 to 1000000.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.value);
        Resources::Clear();
        // The bad member comes before "pitch", so the pitch of 0.5 shows that reading the
        // component goes on after the problem.
        WriteFile(dir_ / "Templates/Noisy.json", std::string(R"({"objects":[{"name":"Noisy","components":[{"$type":"Platform.AudioSource",")") +
                                                     c.member + "\":" + c.value + R"(,"pitch":0.5}]}]})");
        std::vector<SceneProblem> problems;
        GameObject* t = SceneFile::FindTemplate("Noisy", &problems);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(problems.size(), 1u) << AllText(problems);
        EXPECT_EQ(problems[0].file, "Templates/Noisy.json");
        EXPECT_EQ(problems[0].path, std::string("objects[0](Noisy).components[0](Platform.AudioSource).") + c.member);
        EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << problems[0].message;
        auto* source = t->GetComponent<AudioSource>();
        ASSERT_NE(source, nullptr);
        // The defaults are checked together for each case, so a bad value written to a
        // neighbouring member would be noticed as well.
        EXPECT_EQ(source->spatialBlend(), 0.0f);
        EXPECT_EQ(source->minDistance(), 1.0f);
        EXPECT_EQ(source->maxDistance(), 500.0f);
        EXPECT_EQ(source->volume(), 1.0f);
        EXPECT_EQ(source->pitch(), 0.5f);  // the sound member still applies
    }
    // A vector with one bad part keeps all of its default; physics and camera numbers are checked too.
    engine().Reset();
    SceneLoad load = SceneFile::Read(
        R"({"objects":[{"name":"Body","position":{"x":1,"y":NaN,"z":3},"components":[{"$type":"Platform.Rigidbody","mass":-1},)"
        R"({"$type":"Platform.Camera","fieldOfView":1e308},{"$type":"Tests.SceneProbe","speed":1e308,"count":2}]}]})",
        "numbers.json");
    ASSERT_EQ(load.roots.size(), 1u);
    // Four problems are expected, one for each bad entry: the position, the mass, the field of
    // view and the speed. The position counts once, and its valid x and z are dropped with the bad
    // y.
    EXPECT_EQ(load.problems.size(), 4u) << AllText(load.problems);
    EXPECT_TRUE(Mentions(load.problems, "objects[0](Body).components[2](Tests.SceneProbe).speed")) << AllText(load.problems);
    EXPECT_EQ(load.roots[0]->GetComponent<SceneProbe>()->speed, 1.5f);  // a float cannot hold 1e308
    EXPECT_EQ(load.roots[0]->GetComponent<SceneProbe>()->count, 2);
    EXPECT_TRUE(Mentions(load.problems, "objects[0](Body).position")) << AllText(load.problems);
    EXPECT_TRUE(Mentions(load.problems, "objects[0](Body).components[0](Platform.Rigidbody).mass")) << AllText(load.problems);
    EXPECT_TRUE(Mentions(load.problems, "objects[0](Body).components[1](Platform.Camera).fieldOfView")) << AllText(load.problems);
    EXPECT_EQ(load.roots[0]->transform()->localPosition(), Vector3::zero());
    EXPECT_EQ(load.roots[0]->GetComponent<Rigidbody>()->mass(), 1.0f);
    EXPECT_EQ(load.roots[0]->GetComponent<Camera>()->fieldOfView(), 60.0f);
}

TEST_F(SceneFileTest, AnUnreadableFileSaysSoInsteadOfMissing) {
    // A file that is there but fails to read (reading a process's memory at 0 fails, even for root).
    std::filesystem::create_directories(dir_ / "Templates");
    // This relies on Linux, where /proc provides that file. Removing the folder in TearDown
    // deletes the link and does not follow it.
    std::filesystem::create_symlink("/proc/self/mem", dir_ / "Templates/Locked.json");
    std::vector<SceneProblem> problems;
    EXPECT_EQ(SceneFile::FindTemplate("Locked", &problems), nullptr);
    ASSERT_EQ(problems.size(), 1u);
    // rfind with position 0 tests for a prefix. What follows the colon is the reason for the
    // failure, which is left open here.
    EXPECT_EQ(problems[0].Text().rfind("Templates/Locked.json: the data file cannot be read: ", 0), 0u) << problems[0].Text();
    SceneLoad load = SceneFile::ReadFile("Templates/Nowhere.json");
    ASSERT_EQ(load.problems.size(), 1u);
    // A file that does not exist gets its own wording. The full text is compared, so it is just
    // the file name and the message, with no object path in between.
    EXPECT_EQ(load.problems[0].Text(), "Templates/Nowhere.json: no such data file");
}

}  // namespace
