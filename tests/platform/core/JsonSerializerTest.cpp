// The reflective serializer: the texts it writes, reference tracking, type annotations, every
// converter's round trip, and how reading treats bad or foreign input.
#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Serializer.h"
#include "npc/traffic/RoadPoint.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/LayerMask.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace jsontest {

using platform::Box;
using platform::TypeBuilder;
using platform::TypeInfo;
using platform::TypeTag;

// The friend function is found through its argument: TypeTag<DialogReplica> makes the compiler
// look inside DialogReplica. The name given to the builder is what "$type" carries in the text, so
// changing it would make stored texts name an unknown type. The plus sign is the .NET notation for
// a type nested in another.
struct DialogReplica {
    std::string Actor;
    std::string Replica;
    friend TypeInfo& DescribeType(TypeTag<DialogReplica>) {
        return TypeBuilder<DialogReplica>("Game.DialogSystem.Dialog+DialogReplica")
            .Field("Actor", &DialogReplica::Actor)
            .Field("Replica", &DialogReplica::Replica)
            .Info();
    }
};

// The order of the Field calls is the order in which the members are written, and the tests
// compare whole texts, so moving a line here changes the expected strings.
struct Dialog {
    std::string DialogName;
    bool SaveDialog = false;
    std::vector<DialogReplica> Replics;
    friend TypeInfo& DescribeType(TypeTag<Dialog>) {
        return TypeBuilder<Dialog>("Game.DialogSystem.Dialog")
            .Field("DialogName", &Dialog::DialogName)
            .Field("SaveDialog", &Dialog::SaveDialog)
            .Field("Replics", &Dialog::Replics)
            .Info();
    }
};

// The game's own graph records.
using Game::Traffic::RoadLink;
using Game::Traffic::RoadPoint;

using Points = std::vector<std::shared_ptr<RoadPoint>>;

// Links make cycles of shared pointers; tests cut them.
void Unlink(const Points& points) {
    // Needed for long chains as well as for cycles. While the vector still owns every point,
    // clearing one point's links frees no other point; without this, releasing the first point of
    // a chain would run one destructor inside another down its whole length. Entries may be null
    // after a read.
    for (const auto& p : points)
        if (p) p->RoadLinks.clear();
}

// `n` points, each linked to the next: a graph that nests as deep as it is long. With `sharedEvery`,
// every that many a point's link record is also kept by the point it leads to.
Points Chain(int n, size_t sharedEvery = 0) {
    Points points;
    for (int i = 0; i < n; ++i) points.push_back(std::make_shared<RoadPoint>());
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        auto l = std::make_shared<RoadLink>();
        l->Link = points[i + 1];
        points[i]->RoadLinks.push_back(l);
        // Zero is tested first, which also keeps it out of the division. The new record is a copy
        // with the same target, so point i + 1 holds a link to itself; with 3 this happens at
        // points 1, 4, 7 and so on. It is pushed before that point's link to the next one.
        if (sharedEvery && i % sharedEvery == 0) points[i + 1]->RoadLinks.push_back(std::make_shared<RoadLink>(*l));
    }
    return points;
}

// Dictionaries of the type called `name`, each the "a" of the one around it, `levels` deep.
std::string NestedDictionaries(const std::string& name, int levels) {
    std::string text;
    // One level takes the name and 17 more characters, 5 to open it and 12 for the type and the
    // closing brace, so 20 is enough and the text is built without growing again.
    text.reserve(static_cast<size_t>(levels) * (name.size() + 20));
    for (int i = 1; i < levels; ++i) text += R"({"a":)";
    // The innermost dictionary has only its type. With three levels and the name N the text is
    // {"a":{"a":{"$type":"N"},"$type":"N"},"$type":"N"}, so the types of the outer levels come
    // after their content, as the writer puts them.
    text += R"({"$type":")" + name + R"("})";
    for (int i = 1; i < levels; ++i) text += R"(,"$type":")" + name + R"("})";
    return text;
}

enum class Mode { Walk = 0, Drive = 1, Fly = 2 };
// An enumeration cannot hold a friend function, so this one stands in the enumeration's own
// namespace, where the lookup through TypeTag<Mode> finds it.
TypeInfo& DescribeType(TypeTag<Mode>) {
    return TypeBuilder<Mode>("Game.Mode").Value("Walk", Mode::Walk).Value("Drive", Mode::Drive).Value("Fly", Mode::Fly).Info();
}

// Flags() makes a value a set of names: 5 is 1 + 4 and is written as "Rope,Climb", and "Rope,Fly"
// is read as 1 + 2 = 3. None is written as an empty string, not by its name.
enum class Powers : uint8_t { None = 0, Rope = 1, Fly = 2, Climb = 4 };
TypeInfo& DescribeType(TypeTag<Powers>) {
    return TypeBuilder<Powers>("Game.Powers")
        .Value("None", Powers::None)
        .Value("Rope", Powers::Rope)
        .Value("Fly", Powers::Fly)
        .Value("Climb", Powers::Climb)
        .Flags()
        .Info();
}

// Negative members, as "none" values are (-1, -2), in every storage width.
enum class Signed32 : int32_t { None = -1, Far = -2000000000, One = 1 };
TypeInfo& DescribeType(TypeTag<Signed32>) {
    return TypeBuilder<Signed32>("Game.Signed32").Value("None", Signed32::None).Value("Far", Signed32::Far).Value("One", Signed32::One).Info();
}
enum class Signed8 : int8_t { None = -1, One = 1 };
TypeInfo& DescribeType(TypeTag<Signed8>) {
    return TypeBuilder<Signed8>("Game.Signed8").Value("None", Signed8::None).Value("One", Signed8::One).Info();
}
// Has the same 32 bits as -1 in Signed32, but means 4294967295. The name is found only if the
// value keeps the sign rule of its own storage type.
enum class Wide32 : uint32_t { Top = 0xFFFFFFFFu, One = 1 };
TypeInfo& DescribeType(TypeTag<Wide32>) {
    return TypeBuilder<Wide32>("Game.Wide32").Value("Top", Wide32::Top).Value("One", Wide32::One).Info();
}

class Animal {
public:
    // Makes the class polymorphic. Without a virtual function the type of the instance behind a
    // pointer to Animal could not be found, and dynamic_pointer_cast to Dog would not compile.
    virtual ~Animal() = default;
    std::string Name;
    friend TypeInfo& DescribeType(TypeTag<Animal>) {
        return TypeBuilder<Animal>("Game.Animal").Field("Name", &Animal::Name).Info();
    }
};
class Dog : public Animal {
public:
    int Legs = 4;
    // Naming the base brings in its members after the type's own: a dog is written with Legs first
    // and then Name. It also lets a slot for an Animal take a Dog.
    friend TypeInfo& DescribeType(TypeTag<Dog>) {
        return TypeBuilder<Dog>("Game.Dog").Base<Animal>().Field("Legs", &Dog::Legs).Info();
    }
};

// Three kinds of slot for the same instances. Resident may hold a derived type and then needs
// "$type" in the text, Guard holds just what it declares and does without, and Anything knows
// nothing of its content. Members are read in this declared order whatever the order in the text,
// and several tests build on that.
struct Kennel {
    std::shared_ptr<Animal> Resident;
    std::shared_ptr<Dog> Guard;
    Box Anything;
    friend TypeInfo& DescribeType(TypeTag<Kennel>) {
        return TypeBuilder<Kennel>("Game.Kennel")
            .Field("Resident", &Kennel::Resident)
            .Field("Guard", &Kennel::Guard)
            .Field("Anything", &Kennel::Anything)
            .Info();
    }
};

// Properties come before fields; what is written follows the member rules.
class Members {
public:
    int publicField = 1;
    // Public in C++ so that tests can set and compare it. For the serializer the flag in
    // DescribeType counts, not the access written here.
    int privateField = 2;
    int markedPrivateField = 3;
    int nonSerializedField = 4;
    int AutoProperty = 5;
    int Computed() const { return computed_; }
    void SetComputed(int v) { computed_ = v; }
    int Marked() const { return marked_; }
    void SetMarked(int v) { marked_ = v; }
    friend TypeInfo& DescribeType(TypeTag<Members>) {
        using platform::MemberFlags;
        // What decides is the flag and the form. A field marked Private needs SerializeField as
        // well to be written; a property given as a data member pointer is written as it is; one
        // given as getter and setter needs SerializeField. Hence Computed and privateField are
        // missing from the text, and so is the field marked NonSerialized.
        return TypeBuilder<Members>("Game.Members")
            .Field("publicField", &Members::publicField)
            .Field("privateField", &Members::privateField, MemberFlags::Private)
            .Field("markedPrivateField", &Members::markedPrivateField, MemberFlags::Private | MemberFlags::SerializeField)
            .Field("nonSerializedField", &Members::nonSerializedField, MemberFlags::NonSerialized)
            .Property("AutoProperty", &Members::AutoProperty)
            .Property("Computed", &Members::Computed, &Members::SetComputed)
            .Property("Marked", &Members::Marked, &Members::SetMarked, MemberFlags::SerializeField)
            .Info();
    }

private:
    int computed_ = 6;
    int marked_ = 7;
};

// Members with default values are written too: a record with isDone false still has "isDone":false
// in its text.
struct SaveLoadAchievmentStruct {
    bool isDone = false;
    int achiveCounter = 0;
    int achiveTarget = 0;
    friend TypeInfo& DescribeType(TypeTag<SaveLoadAchievmentStruct>) {
        return TypeBuilder<SaveLoadAchievmentStruct>("Achievement+SaveLoadAchievmentStruct")
            .Struct()
            .Field("isDone", &SaveLoadAchievmentStruct::isDone)
            .Field("achiveCounter", &SaveLoadAchievmentStruct::achiveCounter)
            .Field("achiveTarget", &SaveLoadAchievmentStruct::achiveTarget)
            .Info();
    }
};

// One member of every kind of converter.
struct Everything {
    bool b = false;
    signed char i8 = 0;
    unsigned char u8 = 0;
    short i16 = 0;
    unsigned short u16 = 0;
    int i32 = 0;
    unsigned u32 = 0;
    // The test stores the 64-bit limits here and in u64, so the platform's long must have 64 bits.
    long i64 = 0;
    unsigned long u64 = 0;
    float f = 0;
    double d = 0;
    char16_t c = 0;
    std::string s;
    Mode mode = Mode::Walk;
    Powers powers = Powers::None;
    std::vector<int> array;
    platform::List<std::string> list;
    platform::Dictionary<std::string, int> byName;
    platform::Dictionary<int, bool> byNumber;
    std::map<Mode, float> byMode;
    std::set<int> set;
    platform::Queue<int> queue;
    platform::Stack<int> stack;
    std::optional<int> maybe;
    // Stays empty in the round trip, as the partner of maybe, so that both states of an optional
    // are covered.
    std::optional<int> nothing;
    std::pair<int, std::string> pair;
    Box boxed;
    // Points to a type's record and is written as that type's name. Reading gives back the same
    // record, so the test can compare the addresses.
    const TypeInfo* type = nullptr;
    platform::Vector2 v2;
    platform::Vector3 v3;
    platform::Vector4 v4;
    platform::Quaternion q;
    platform::Color color;
    platform::Rect rect;
    platform::Bounds bounds;
    platform::LayerMask mask;
    platform::Keyframe key;
    platform::AnimationCurve curve;
    SaveLoadAchievmentStruct achievement;

    // A new kind of member needs its Field line here and also a value and a comparison in the
    // round trip test; without them it would be covered with its default only, or not at all.
    friend TypeInfo& DescribeType(TypeTag<Everything>) {
        return TypeBuilder<Everything>("Game.Everything")
            .Field("b", &Everything::b)
            .Field("i8", &Everything::i8)
            .Field("u8", &Everything::u8)
            .Field("i16", &Everything::i16)
            .Field("u16", &Everything::u16)
            .Field("i32", &Everything::i32)
            .Field("u32", &Everything::u32)
            .Field("i64", &Everything::i64)
            .Field("u64", &Everything::u64)
            .Field("f", &Everything::f)
            .Field("d", &Everything::d)
            .Field("c", &Everything::c)
            .Field("s", &Everything::s)
            .Field("mode", &Everything::mode)
            .Field("powers", &Everything::powers)
            .Field("array", &Everything::array)
            .Field("list", &Everything::list)
            .Field("byName", &Everything::byName)
            .Field("byNumber", &Everything::byNumber)
            .Field("byMode", &Everything::byMode)
            .Field("set", &Everything::set)
            .Field("queue", &Everything::queue)
            .Field("stack", &Everything::stack)
            .Field("maybe", &Everything::maybe)
            .Field("nothing", &Everything::nothing)
            .Field("pair", &Everything::pair)
            .Field("boxed", &Everything::boxed)
            .Field("type", &Everything::type)
            .Field("v2", &Everything::v2)
            .Field("v3", &Everything::v3)
            .Field("v4", &Everything::v4)
            .Field("q", &Everything::q)
            .Field("color", &Everything::color)
            .Field("rect", &Everything::rect)
            .Field("bounds", &Everything::bounds)
            .Field("mask", &Everything::mask)
            .Field("key", &Everything::key)
            .Field("curve", &Everything::curve)
            .Field("achievement", &Everything::achievement)
            .Info();
    }
};

// Starts with content in it, so that reading over it shows which containers are replaced and which
// are merged.
struct Holder {
    platform::List<int> list{9, 9, 9, 9};
    std::vector<int> array{9, 9, 9, 9};
    platform::Dictionary<std::string, int> map{{"kept", 1}, {"replaced", 2}};
    friend TypeInfo& DescribeType(TypeTag<Holder>) {
        return TypeBuilder<Holder>("Game.Holder")
            .Field("list", &Holder::list)
            .Field("array", &Holder::array)
            .Field("map", &Holder::map)
            .Info();
    }
};

// A property kept as text of its own: reading or writing it runs a whole read or write inside
// the one in progress.
struct Envelope {
    std::vector<int> inner;
    std::string name;
    // The property's value is a string that itself holds JSON. The outer text therefore contains
    // it with its quotes escaped, and the setter parses it again while the outer read still has
    // members left to do.
    friend TypeInfo& DescribeType(TypeTag<Envelope>) {
        return TypeBuilder<Envelope>("Game.Envelope")
            .Property(
                "Inner", [](const Envelope& e) { return platform::json::Serialize(e.inner); },
                [](Envelope& e, const std::string& text) { e.inner = platform::json::DeserializeAs<std::vector<int>>(text); },
                platform::MemberFlags::SerializeField)
            .Field("Name", &Envelope::name)
            .Info();
    }
};

// Its codec writes a value holding a shared instance (so the instance is numbered inside it).
struct Sealed {
    std::shared_ptr<Animal> inside;
    // Registered without fields: the content is reached only through the codec specialised for
    // this type further down.
    friend TypeInfo& DescribeType(TypeTag<Sealed>) { return TypeBuilder<Sealed>("Game.Sealed").Info(); }
};
struct WithSealed {
    Sealed first;
    std::shared_ptr<Animal> again;
    friend TypeInfo& DescribeType(TypeTag<WithSealed>) {
        return TypeBuilder<WithSealed>("Game.WithSealed").Field("first", &WithSealed::first).Field("again", &WithSealed::again).Info();
    }
};

// Has no members, so in its text "$id" can come first. That checks that no comma is put in front
// of it.
struct Empty {
    friend TypeInfo& DescribeType(TypeTag<Empty>) { return TypeBuilder<Empty>("Game.Empty").Info(); }
};

}  // namespace jsontest

namespace platform::json {
// Passes both directions on to the codec of the pointer inside, so that the instance takes part in
// the reference numbering like one held directly. It has the form that fills a Value and none that
// prints straight to text, which makes the printing writer go through a value for it. The
// specialisation must stand before the first use of Sealed with the serializer.
template <>
struct Codec<jsontest::Sealed, void> {
    static const TypeInfo& Declared() { return TypeOf<jsontest::Animal>(); }
    static bool Write(Writer& w, const jsontest::Sealed& v, Value& out) {
        return Codec<std::shared_ptr<jsontest::Animal>>::Write(w, v.inside, out);
    }
    static bool Read(Reader& r, const Value& in, jsontest::Sealed& v) {
        return Codec<std::shared_ptr<jsontest::Animal>>::Read(r, in, v.inside);
    }
};
}  // namespace platform::json

namespace platform::json {
namespace {

using namespace jsontest;

std::string Write(const auto& value, std::vector<std::string>* messages = nullptr) { return Serialize(value, messages); }

const std::string kCore = libraries::kCore;

TEST(JsonSerializer, TopLevelValuesAreWrappedWithTheirType) {
    // At the top nothing is known about the type, so it is always named. A value that is not an
    // object has no place for "$type" and is put under "$content" first.
    EXPECT_EQ(Write(5), R"({"$content":5,"$type":"System.Int32"})");
    EXPECT_EQ(Write(true), R"({"$content":true,"$type":"System.Boolean"})");
    EXPECT_EQ(Write("Pistol"), R"({"$content":"Pistol","$type":"System.String"})");
    // The two bytes are UTF-8 for one character, U+0416. Characters outside ASCII are written as
    // escapes, so the text stays plain ASCII.
    EXPECT_EQ(Write(std::string("\xD0\x96")), R"({"$content":"\u0416","$type":"System.String"})");
    EXPECT_EQ(Write(1.0), R"({"$content":1.0,"$type":"System.Double"})");
    // Written with the digits a float needs. Widened to a double first, the same value would show
    // as 0.100000001490116.
    EXPECT_EQ(Write(0.1f), R"({"$content":0.1,"$type":"System.Single"})");
    EXPECT_EQ(Write(1e-5), R"({"$content":1E-05,"$type":"System.Double"})");
    EXPECT_EQ(Write(1e15), R"({"$content":1E+15,"$type":"System.Double"})");
    // Still written out in full, with ".0" to mark it as a real number; the value 1e15 above
    // already takes the exponent form.
    EXPECT_EQ(Write(100000000.0), R"({"$content":100000000.0,"$type":"System.Double"})");
    EXPECT_EQ(Write(Mode::Drive), R"({"$content":"Drive","$type":"Game.Mode"})");
    EXPECT_EQ(Write(Box()), "null");
}

TEST(JsonSerializer, NegativeEnumerationMembersAreWrittenByNameAndReadBack) {
    EXPECT_EQ(Write(Signed32::None), R"({"$content":"None","$type":"Game.Signed32"})");
    EXPECT_EQ(Write(Signed32::Far), R"({"$content":"Far","$type":"Game.Signed32"})");
    EXPECT_EQ(Write(Signed8::None), R"({"$content":"None","$type":"Game.Signed8"})");
    EXPECT_EQ(Write(Wide32::Top), R"({"$content":"Top","$type":"Game.Wide32"})");
    // The type is named once for the whole array, and the elements carry just their names.
    EXPECT_EQ(Write(std::vector<Signed32>{Signed32::One, Signed32::None}), R"({"$content":["One","None"],"$type":"Game.Signed32[]"})");
    EXPECT_EQ(DeserializeAs<Signed32>(Write(Signed32::None)), Signed32::None);
    // A plain number is accepted in place of a name, with its sign.
    EXPECT_EQ(DeserializeAs<Signed32>("-1"), Signed32::None);
}

TEST(JsonSerializer, DialogAsInTheMissionData) {
    Dialog d;
    d.DialogName = "Intro";
    d.SaveDialog = true;
    d.Replics.push_back({"A", "Hi"});
    // The replicas have exactly the element type that Replics declares, so they carry no "$type";
    // only the outermost object does.
    EXPECT_EQ(Write(d),
              R"({"DialogName":"Intro","SaveDialog":true,"Replics":[{"Actor":"A","Replica":"Hi"}],"$type":"Game.DialogSystem.Dialog"})");

    Dialog back = DeserializeAs<Dialog>(
        R"({"DialogName":"--","SaveDialog":false,"Replics":[{"Actor":"Verir","Replica":"- 3...2...1...GO!"}],"$type":"Game.DialogSystem.Dialog"})");
    EXPECT_EQ(back.DialogName, "--");
    ASSERT_EQ(back.Replics.size(), 1u);
    EXPECT_EQ(back.Replics[0].Actor, "Verir");
    EXPECT_EQ(back.Replics[0].Replica, "- 3...2...1...GO!");
}

TEST(JsonSerializer, AnyObjectElementsCarryTheirOwnType) {
    std::vector<Box> values{Box::From(1.5f), Box::From(true)};
    EXPECT_EQ(Write(values),
              R"({"$content":[{"$content":1.5,"$type":"System.Single"},{"$content":true,"$type":"System.Boolean"}],"$type":"System.Object[]"})");
    // A camera parameter as its file holds it.
    Box read = Deserialize(
        R"({"$content":[{"$content":"Range","$type":"System.String"},{"$content":60.0,"$type":"System.Single"}],"$type":"System.Object[]"})");
    // As gives null when the box holds another type, so this also checks that "System.Object[]"
    // was built as a vector of boxes. The elements are asked for the same way: 60.0 must come back
    // as a float, not as a double.
    auto* array = read.As<std::vector<Box>>();
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->size(), 2u);
    EXPECT_EQ(*(*array)[0].As<std::string>(), "Range");
    EXPECT_EQ(*(*array)[1].As<float>(), 60.0f);
}

TEST(JsonSerializer, DictionariesByKeyKind) {
    Dictionary<int, int> numbers;
    numbers[1] = 2;
    std::string intArg = "[System.Int32, " + kCore + "]";
    // Keys that are not strings cannot be member names, so the dictionary becomes an array of
    // "Key" and "Value" objects. With string keys, as below, the entries are the members
    // themselves and "$type" follows them.
    EXPECT_EQ(Write(numbers), R"({"$content":[{"Key":1,"Value":2}],"$type":"System.Collections.Generic.Dictionary`2[)" +
                                  intArg + "," + intArg + "]\"}");

    Dictionary<std::string, bool> flags;
    flags["Steal a car"] = true;
    flags["Race"] = false;
    EXPECT_EQ(Write(flags), R"({"Steal a car":true,"Race":false,"$type":"System.Collections.Generic.Dictionary`2[[System.String, )" +
                                kCore + "],[System.Boolean, " + kCore + "]]\"}");

    auto back = DeserializeAs<Dictionary<std::string, bool>>(Write(flags));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.begin()->first, "Steal a car");  // insertion order survives
    EXPECT_FALSE(back.at("Race"));
    // The extra parentheses keep the comma inside Dictionary<int, int> from being taken as a
    // separator of the macro's arguments.
    EXPECT_EQ((DeserializeAs<Dictionary<int, int>>(Write(numbers)).at(1)), 2);
}

TEST(JsonSerializer, SharedInstanceWrittenOnceThenReferenced) {
    auto point = std::make_shared<RoadPoint>();
    point->Point = {1, 0, 2.5f};
    List<std::shared_ptr<RoadPoint>> twice{point, point};
    std::string text = Write(twice);
    // The point is numbered 1 and not 0, because the list around it is counted first. The list
    // shows no "$id", since nothing refers to it. The long SpeedLimit is the largest float, the
    // default of a road point, written with 15 digits.
    EXPECT_EQ(text,
              R"({"$content":[{"Point":{"x":1.0,"y":0.0,"z":2.5},"RoadLinks":[],"LineCount":1,"SpeedLimit":3.40282346638529E+38,"$id":"1"},{"$ref":"1"}],)"
              R"("$type":"System.Collections.Generic.List`1[[Game.Traffic.RoadPoint, Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null]]"})");

    auto back = DeserializeAs<List<std::shared_ptr<RoadPoint>>>(text);
    ASSERT_EQ(back.size(), 2u);
    ASSERT_NE(back[0], nullptr);
    EXPECT_EQ(back[0], back[1]);
    EXPECT_EQ(back[0]->Point.z, 2.5f);
}

TEST(JsonSerializer, LinkedRoadPointsKeepTheirGraph) {
    Points points;
    for (int i = 0; i < 3; ++i) points.push_back(std::make_shared<RoadPoint>());
    // Makes one link in one direction; a road open both ways takes two calls. The four calls below
    // give the links 0 to 1, 1 to 0, 1 to 2 and 2 to 1.
    auto link = [](const std::shared_ptr<RoadPoint>& from, const std::shared_ptr<RoadPoint>& to) {
        auto l = std::make_shared<RoadLink>();
        l->Link = to;
        from->RoadLinks.push_back(l);
    };
    link(points[0], points[1]);
    link(points[1], points[0]);
    link(points[1], points[2]);
    link(points[2], points[1]);
    std::string text = Write(points);
    // Depth first: point 0, its link 1, point 2, its links 3 and 4, point 5, its link 6.
    const std::string zero = R"("Point":{"x":0.0,"y":0.0,"z":0.0},)";
    const std::string tail = R"("LineCount":1,"SpeedLimit":3.40282346638529E+38,)";
    // The second and third points are written in full inside the first one's links, so the array's
    // own later slots hold only references. Link records take numbers too, which is why the points
    // have 0, 2 and 5, but they show no "$id" because nothing refers to them.
    EXPECT_EQ(text, R"({"$content":[{)" + zero + R"("RoadLinks":[{"Link":{)" + zero + R"("RoadLinks":[{"Link":{"$ref":"0"},"SpacerLineWidth":1.0},{"Link":{)" +
                        zero + R"("RoadLinks":[{"Link":{"$ref":"2"},"SpacerLineWidth":1.0}],)" + tail +
                        R"("$id":"5"},"SpacerLineWidth":1.0}],)" + tail + R"("$id":"2"},"SpacerLineWidth":1.0}],)" + tail +
                        R"("$id":"0"},{"$ref":"2"},{"$ref":"5"}],"$type":"Game.Traffic.RoadPoint[]"})");

    Box read = Deserialize(text);
    auto* back = read.As<Points>();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->size(), 3u);
    EXPECT_EQ((*back)[0]->RoadLinks[0]->Link, (*back)[1]);
    EXPECT_EQ((*back)[1]->RoadLinks[0]->Link, (*back)[0]);
    EXPECT_EQ((*back)[1]->RoadLinks[1]->Link, (*back)[2]);
    EXPECT_EQ((*back)[2]->RoadLinks[0]->Link, (*back)[1]);
    Unlink(*back);
    Unlink(points);
}

TEST(JsonSerializer, ListContainingItself) {
    auto list = std::make_shared<List<Box>>();
    // The list now owns itself through the box. It would never be freed, which is why both lists
    // are cleared at the end.
    list->push_back(Box::From(list));
    std::string text = Write(list);
    // The reference comes earlier in the text than the "$id" it names, since the number is written
    // after the content. The reader must therefore know the list's number before it fills the list
    // with its elements.
    EXPECT_EQ(text, R"({"$content":[{"$ref":"0"}],"$type":"System.Collections.Generic.List`1[[System.Object, )" + kCore +
                        R"(]]","$id":"0"})");
    auto back = DeserializeAs<std::shared_ptr<List<Box>>>(text);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ((*back)[0].Get(), back.get());
    back->clear();
    list->clear();
}

TEST(JsonSerializer, DerivedValuesCarryTheirType) {
    // A derived type is found from the dynamic type of an instance only once it is registered.
    TypeOf<Dog>();
    Kennel k;
    k.Resident = std::make_shared<Dog>();
    k.Resident->Name = "Rex";
    k.Guard = std::make_shared<Dog>();
    k.Anything = Box::From(7);
    std::string text = Write(k);
    // Resident is declared as an Animal and holds a Dog, so its type is written. Guard is declared
    // as a Dog and holds one, so it is not, even with the same kind of instance.
    EXPECT_EQ(text,
              R"({"Resident":{"Legs":4,"Name":"Rex","$type":"Game.Dog"},"Guard":{"Legs":4,"Name":""},)"
              R"("Anything":{"$content":7,"$type":"System.Int32"},"$type":"Game.Kennel"})");

    Kennel back = DeserializeAs<Kennel>(text);
    auto dog = std::dynamic_pointer_cast<Dog>(back.Resident);
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->Name, "Rex");
    EXPECT_EQ(*back.Anything.As<int>(), 7);

    // A type named at the top that derives from the one asked for is built.
    auto animal = DeserializeAs<std::shared_ptr<Animal>>(R"({"Name":"Bo","Legs":3,"$type":"Game.Dog"})");
    ASSERT_NE(std::dynamic_pointer_cast<Dog>(animal), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<Dog>(animal)->Legs, 3);
}

TEST(JsonSerializer, MemberRules) {
    EXPECT_EQ(Write(Members()),
              R"({"AutoProperty":5,"Marked":7,"publicField":1,"markedPrivateField":3,"$type":"Game.Members"})");
    // The text has no "$type", which is allowed when the caller names the type. Members that would
    // not be written are not read either: Computed stays 6, privateField 2 and nonSerializedField
    // 4. A key that no member has is passed over.
    Members back = DeserializeAs<Members>(
        R"({"AutoProperty":50,"Marked":70,"Computed":60,"publicField":10,"privateField":20,"markedPrivateField":30,"nonSerializedField":40,"unknown":1})");
    EXPECT_EQ(back.AutoProperty, 50);
    EXPECT_EQ(back.Marked(), 70);
    EXPECT_EQ(back.publicField, 10);
    EXPECT_EQ(back.markedPrivateField, 30);
    EXPECT_EQ(back.Computed(), 6);
    EXPECT_EQ(back.privateField, 2);
    EXPECT_EQ(back.nonSerializedField, 4);
}

TEST(JsonSerializer, EveryConverterRoundTrips) {
    Everything e;
    e.b = true;
    e.i8 = -128;
    e.u8 = 255;
    e.i16 = -32768;
    e.u16 = 65535;
    // Written as a subtraction because 2147483648 does not fit an int, so the plain negative
    // number would not be an int constant.
    e.i32 = -2147483647 - 1;
    e.u32 = 4294967295u;
    e.i64 = -9223372036854775807L - 1;
    // The largest signed 64-bit value, not the largest unsigned one. A value above it is covered
    // by the printing test, as a number too large.
    e.u64 = 9223372036854775807UL;
    e.f = 0.7f;
    // Not the same double as 0.3; the sum shows itself only in the last digits. The comparison
    // below allows a few steps of rounding.
    e.d = 0.1 + 0.2;
    e.c = u'\u0416';
    e.s = "line\n\"quoted\" \xF0\x9F\x98\x80";
    e.mode = Mode::Fly;
    // Rope and Climb together, a value that no single member has.
    e.powers = static_cast<Powers>(5);
    e.array = {3, 1, 2};
    e.list = {"a", "b"};
    e.byName["x"] = 1;
    e.byName["y"] = 2;
    e.byNumber[7] = true;
    e.byMode[Mode::Drive] = 1.5f;
    e.set = {4, 5};
    e.queue.Enqueue(1);
    e.queue.Enqueue(2);
    e.stack.Push(10);
    e.stack.Push(20);
    e.maybe = 9;
    e.pair = {3, "three"};
    e.boxed = Box::From(std::string("boxed"));
    e.type = &TypeOf<Dialog>();
    e.v2 = {1, 2};
    e.v3 = {1, 0, 2.5f};
    e.v4 = {1, 2, 3, 4};
    e.q = {0, 0.7071068f, 0, 0.7071068f};
    e.color = {1, 0.5f, 0.25f, 1};
    e.rect = {1, 2, 3, 4};
    e.bounds = platform::Bounds({1, 2, 3}, {4, 6, 8});
    e.mask = platform::LayerMask(0x41);
    e.key = platform::Keyframe(0.5f, 2, 0.25f, -1);
    e.curve = platform::AnimationCurve({platform::Keyframe(0, 0), platform::Keyframe(1, 2, 3, 4)});
    e.achievement = {true, 3, 10};

    std::vector<std::string> messages;
    std::string text = Write(e, &messages);
    EXPECT_TRUE(messages.empty());
    // No type is given, so the reader has to find Everything by the name in the text. That checks
    // the registered name together with the members.
    Box read = Deserialize(text, &messages);
    // messages.front() is evaluated only when the check fails, and then there is at least one
    // message; on success the empty vector is not touched.
    EXPECT_TRUE(messages.empty()) << messages.front();
    const Everything* back = read.As<Everything>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->b, e.b);
    EXPECT_EQ(back->i8, e.i8);
    EXPECT_EQ(back->u8, e.u8);
    EXPECT_EQ(back->i16, e.i16);
    EXPECT_EQ(back->u16, e.u16);
    EXPECT_EQ(back->i32, e.i32);
    EXPECT_EQ(back->u32, e.u32);
    EXPECT_EQ(back->i64, e.i64);
    EXPECT_EQ(back->u64, e.u64);
    EXPECT_EQ(back->f, e.f);
    EXPECT_DOUBLE_EQ(back->d, e.d);
    EXPECT_EQ(back->c, e.c);
    EXPECT_EQ(back->s, e.s);
    EXPECT_EQ(back->mode, e.mode);
    EXPECT_EQ(back->powers, e.powers);
    EXPECT_EQ(back->array, e.array);
    EXPECT_EQ(back->list, e.list);
    EXPECT_EQ(back->byName, e.byName);
    EXPECT_EQ(back->byNumber, e.byNumber);
    EXPECT_EQ(back->byMode, e.byMode);
    EXPECT_EQ(back->set, e.set);
    EXPECT_EQ(back->queue, e.queue);
    EXPECT_EQ(back->stack, e.stack);
    EXPECT_EQ(back->maybe, e.maybe);
    EXPECT_EQ(back->nothing, std::nullopt);
    EXPECT_EQ(back->pair, e.pair);
    EXPECT_EQ(*back->boxed.As<std::string>(), "boxed");
    EXPECT_EQ(back->type, e.type);
    EXPECT_EQ(back->v2, e.v2);
    EXPECT_EQ(back->v3, e.v3);
    EXPECT_EQ(back->v4, e.v4);
    EXPECT_EQ(back->q.x, e.q.x);
    EXPECT_EQ(back->q.y, e.q.y);
    EXPECT_EQ(back->q.w, e.q.w);
    EXPECT_EQ(back->color.g, e.color.g);
    EXPECT_EQ(back->color.b, e.color.b);
    EXPECT_EQ(back->rect.x, 1);
    EXPECT_EQ(back->rect.y, 2);
    EXPECT_EQ(back->rect.width, 3);
    EXPECT_EQ(back->rect.height, 4);
    EXPECT_EQ(back->bounds.center, e.bounds.center);
    EXPECT_EQ(back->bounds.extents, e.bounds.extents);
    EXPECT_EQ(back->mask.value, 0x41);
    EXPECT_EQ(back->key.time, 0.5f);
    EXPECT_EQ(back->key.value, 2);
    EXPECT_EQ(back->key.inTangent, 0.25f);
    EXPECT_EQ(back->key.outTangent, -1);
    ASSERT_EQ(back->curve.length(), 2);
    EXPECT_EQ(back->curve[1].outTangent, 4);
    EXPECT_EQ(back->achievement.achiveTarget, 10);
    EXPECT_TRUE(back->achievement.isDone);
}

TEST(JsonSerializer, ConverterLayouts) {
    // Each row holds a text already written and the exact form wanted. Three rows cut the text
    // with substr just before the long generic type name: 9 characters are enough for {"Fly":1,
    // for example. Mode(9) has no name and is written as a number. A rectangle is written by its
    // edges: x 1 with width 3 gives xMax 4, and y 2 with height 4 gives yMax 6.
    struct Case {
        std::string written;
        const char* expected;
    } cases[] = {
        {Write(Powers(5)), R"({"$content":"Rope,Climb","$type":"Game.Powers"})"},
        {Write(Powers::None), R"({"$content":"","$type":"Game.Powers"})"},
        {Write(Mode(9)), R"({"$content":9,"$type":"Game.Mode"})"},
        {Write(std::map<Mode, int>{{Mode::Fly, 1}}).substr(0, 9), R"({"Fly":1,)"},
        {Write(Stack<int>{1, 2}).substr(0, 17), R"({"$content":[1,2])"},  // bottom first
        {Write(std::pair<int, int>{1, 2}).substr(0, 19), R"({"Key":1,"Value":2,)"},
        {Write(std::optional<int>()), "null"},
        {Write(std::optional<int>(3)), R"({"$content":3,"$type":"System.Int32"})"},
        {Write(platform::LayerMask(5)), R"({"value":5,"$type":"Platform.LayerMask"})"},
        {Write(platform::Rect(1, 2, 3, 4)), R"({"xMin":1.0,"yMin":2.0,"xMax":4.0,"yMax":6.0,"$type":"Platform.Rect"})"},
        {Write(platform::Bounds({1, 2, 3}, {2, 2, 2})),
         R"({"center":{"x":1.0,"y":2.0,"z":3.0},"size":{"x":2.0,"y":2.0,"z":2.0},"$type":"Platform.Bounds"})"},
        {Write(platform::Keyframe(1, 2, 3, 4)),
         R"({"time":1.0,"value":2.0,"tangentMode":0,"inTangent":3.0,"outTangent":4.0,"$type":"Platform.Keyframe"})"},
        {Write(platform::AnimationCurve({platform::Keyframe(0, 1)})),
         R"({"keys":[{"time":0.0,"value":1.0,"tangentMode":0,"inTangent":0.0,"outTangent":0.0}],"preWrapMode":"ClampForever","postWrapMode":"ClampForever","$type":"Platform.AnimationCurve"})"},
        {Write(&TypeOf<Dialog>()), R"({"$content":"Game.DialogSystem.Dialog","$type":"System.Type"})"},
        {Write(u'x'), R"({"$content":"x","$type":"System.Char"})"},
        {Write(SaveLoadAchievmentStruct{false, 3, 10}),
         R"({"isDone":false,"achiveCounter":3,"achiveTarget":10,"$type":"Achievement+SaveLoadAchievmentStruct"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.written, c.expected);
}

TEST(JsonSerializer, UnknownTypeNamesBuildNothing) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"$type":"Game.NoSuchThing","x":1})", R"(Unable to locate specified type "Game.NoSuchThing")"},
        // A generic instance that nobody registered is not put together from its name.
        {R"({"$content":[1],"$type":"System.Collections.Generic.List`1[[System.Int32, System.Private.CoreLib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=7cec85d7bea7798e]]"})",
         R"(Unable to locate specified type "System.Collections.Generic.List`1[[System.Int32, System.Private.CoreLib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=7cec85d7bea7798e]]")"},
        {R"({"$type":5})", R"("$type" must be a string but is 5)"},
        {R"({"x":1})", R"(An instance of System.Object needs "$type" to be read from {...})"},
        {"5", R"(An instance of System.Object needs "$type" to be read from 5)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        EXPECT_TRUE(Deserialize(c.text, &messages).IsNull()) << c.text;
        // Exactly one message for each text: a failure at the top is reported once and not again
        // by the callers above it.
        ASSERT_EQ(messages.size(), 1u) << c.text;
        EXPECT_EQ(messages[0], c.message);
    }
}

TEST(JsonSerializer, TypeThatCannotBeHeldIsIgnoredWithAWarning) {
    TypeOf<Dialog>();  // registered, but no animal
    std::vector<std::string> messages;
    Kennel k = DeserializeAs<Kennel>(R"({"Guard":{"Legs":2,"$type":"Game.Dialogsystem"},"Resident":{"Name":"A","$type":"Game.DialogSystem.Dialog"}})",
                                      &messages);
    // The message about Resident comes first although Guard stands first in the text, because
    // Kennel declares Resident first. Guard's name is unknown, so the slot stays null. Resident's
    // name is known but does not fit; only the name is dropped, and the slot's own type is built
    // from the members.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0],
              "Ignoring type specifier; a field/property of type Game.Animal cannot hold an instance of Game.DialogSystem.Dialog");
    EXPECT_EQ(messages[1], R"(Unable to locate specified type "Game.Dialogsystem")");
    EXPECT_EQ(k.Guard, nullptr);
    ASSERT_NE(k.Resident, nullptr);
    EXPECT_EQ(k.Resident->Name, "A");
}

TEST(JsonSerializer, OlderAnnotationForms) {
    TypeOf<Dog>();  // named in the text only
    // "Type" with "Data" does here what "$type" with "$content" does in the present form, and
    // "SourceId" with "ReferenceId" below what "$id" and "$ref" do. In the kennel both are nested:
    // the number wraps the type, and the type wraps the members.
    Box five = Deserialize(R"({"Type":"System.Int32","Data":5})");
    ASSERT_NE(five.As<int>(), nullptr);
    EXPECT_EQ(*five.As<int>(), 5);

    Kennel k = DeserializeAs<Kennel>(
        R"({"Resident":{"SourceId":"4","Data":{"Type":"Game.Dog","Data":{"Name":"Max"}}},"Guard":{"ReferenceId":"4"}})");
    ASSERT_NE(k.Guard, nullptr);
    EXPECT_EQ(k.Guard->Name, "Max");
    EXPECT_EQ(k.Resident, k.Guard);
}

TEST(JsonSerializer, BrokenReferencesLeaveTheSlotAlone) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"Guard":{"$ref":"3"}})", R"(No instance with "$id" 3 has been read before its "$ref")"},
        {R"({"Guard":{"$ref":"x"}})", R"(Bad "$ref" "x")"},
        {R"({"Guard":{"Name":"a","$id":"1"},"Resident":{"Name":"b","$id":"1"}})",
         R"("$id" 1 is defined more than once; the first definition stands)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        Kennel k = DeserializeAs<Kennel>(c.text, &messages);
        ASSERT_EQ(messages.size(), 1u) << c.text;
        EXPECT_EQ(messages[0], c.message);
    }
    // A number used twice costs the second instance only its number. Both dogs and animals are
    // still built, each with the name from its own text.
    Kennel twice = DeserializeAs<Kennel>(cases[2].text);
    EXPECT_EQ(twice.Guard->Name, "a");
    EXPECT_EQ(twice.Resident->Name, "b");
    // Anything is a box and accepts a reference to any kind of instance; it must hold the guard
    // itself and not a copy.
    Kennel later = DeserializeAs<Kennel>(R"({"Guard":{"Name":"a","$id":"1"},"Anything":{"$ref":"1"}})");
    EXPECT_EQ(later.Anything.Get(), later.Guard.get());
}

TEST(JsonSerializer, FailingMembersStayAsConstructedAndTheRestIsRead) {
    std::vector<std::string> messages;
    // One text with good and bad members mixed. A bad one is reported and left at its default, and
    // the read goes on. Whole numbers are fine for f and d, but a number in quotes is not a number
    // for i32, and 1 is not a bool. 300 is above the 127 that fits i8.
    Everything e = DeserializeAs<Everything>(
        R"({"i8":300,"i32":"7","b":1,"s":5,"mode":"Swim","u64":-1,"f":2,"d":3,"array":{},"powers":"Rope,Fly","c":"ab"})", &messages);
    EXPECT_EQ(e.i8, 0);
    EXPECT_EQ(e.i32, 0);
    EXPECT_FALSE(e.b);
    EXPECT_EQ(e.s, "");
    EXPECT_EQ(e.mode, Mode::Walk);
    EXPECT_EQ(e.u64, 0u);
    EXPECT_EQ(e.c, 0);
    EXPECT_EQ(e.f, 2.0f);
    EXPECT_EQ(e.d, 3.0);
    EXPECT_EQ(e.powers, Powers(3));
    std::vector<std::string> expected = {
        "PrimitiveConverter: 300 is out of range",
        "PrimitiveConverter expected number but got String in \"7\"",
        "PrimitiveConverter: Bad data; expected bool, number, string, but got 1",
        "PrimitiveConverter: Bad data; expected bool, number, string, but got 5",
        "PrimitiveConverter: -1 is out of range",
        "PrimitiveConverter: a char needs a string of one character, not \"ab\"",
        "Cannot find enum name Swim on type Game.Mode",
        "System.Int32[] expected an array but got {...}",
    };
    // Both lists are sorted because the messages come in the order the members are declared, which
    // is not the order in which they are listed here.
    std::sort(expected.begin(), expected.end());
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, expected);
}

TEST(JsonSerializer, NumbersConvertBetweenKinds) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"7", 7}, {"1E+2", 100}};
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Cutting off the
    // fraction would give 3 for the second, and rounding halves up would give 3 for the first.
    for (const Case& c : cases) EXPECT_EQ(DeserializeAs<int>(c.text), c.expected) << c.text;
    EXPECT_EQ(DeserializeAs<float>("3"), 3.0f);
    EXPECT_EQ(DeserializeAs<Mode>("2"), Mode::Fly);
    std::vector<std::string> messages;
    DeserializeAs<Mode>("true", &messages);
    EXPECT_EQ(messages, (std::vector<std::string>{"EnumConverter encountered an unknown JSON data type"}));
}

TEST(JsonSerializer, ReadingStartsFromTheCurrentValues) {
    // The list keeps its old tail, the array is replaced as a whole, and the dictionary merges by
    // key. "$version" is no entry: the size is 3, from kept, replaced and added.
    Holder h = DeserializeAs<Holder>(R"({"list":[1,2],"array":[1,2],"map":{"replaced":20,"added":30,"$version":"2"}})");
    EXPECT_EQ(h.list, (List<int>{1, 2, 9, 9}));  // overwritten element by element, the rest stays
    EXPECT_EQ(h.array, (std::vector<int>{1, 2}));
    EXPECT_EQ(h.map.size(), 3u);
    EXPECT_EQ(h.map.at("kept"), 1);
    EXPECT_EQ(h.map.at("replaced"), 20);
    EXPECT_EQ(h.map.at("added"), 30);
}

TEST(JsonSerializer, DictionaryBothFormsRead) {
    auto fromObject = DeserializeAs<Dictionary<Mode, int>>(R"({"Drive":1,"Fly":2})");
    EXPECT_EQ(fromObject.at(Mode::Fly), 2);
    // In the array form a key may be a name or a number, and "Value" may stand before "Key": the
    // second entry sets Drive, which is 1, to 6.
    auto fromArray = DeserializeAs<Dictionary<Mode, int>>(R"([{"Key":"Walk","Value":5},{"Value":6,"Key":1}])");
    EXPECT_EQ(fromArray.at(Mode::Walk), 5);
    EXPECT_EQ(fromArray.at(Mode::Drive), 6);
}

TEST(JsonSerializer, ValuesOfUnwritableTypesAreLeftOut) {
    struct Opaque {};
    // Registers a type that claims to be a primitive but that no converter handles, so that
    // writing it must fail. The name is used by this test alone.
    TypeInfo& opaque = TypeRegistry::Register("Game.Opaque", typeid(Opaque), nullptr);
    opaque.SetKind(TypeKind::Primitive);
    std::vector<std::string> messages;
    std::vector<Box> values{Box(std::make_shared<Opaque>(), &opaque), Box::From(1)};
    // The value is left out altogether, without a null in its place, so an array of two becomes an
    // array of one. Positions after it shift.
    EXPECT_EQ(Write(values, &messages), R"({"$content":[{"$content":1,"$type":"System.Int32"}],"$type":"System.Object[]"})");
    EXPECT_EQ(messages, (std::vector<std::string>{"Unhandled primitive type Game.Opaque"}));
}

TEST(JsonSerializer, DeepGraphsRoundTripOnALargeStack) {
    // Each linked point nests three levels; 12,000 points nest deeper than any call stack
    // would allow at the caller's depth.
    Points points = Chain(12000);
    std::vector<std::string> messages;
    std::string text = Write(points, &messages);
    EXPECT_TRUE(messages.empty());
    Points back = DeserializeAs<Points>(text, &messages);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(back.size(), points.size());
    EXPECT_EQ(back[0]->RoadLinks[0]->Link, back[1]);
    EXPECT_EQ(back[11998]->RoadLinks[0]->Link, back[11999]);
    Unlink(points);
    Unlink(back);
}

TEST(JsonSerializer, DeepValuesConvertToAnotherTypeOfTheSameNameOnALargeStack) {
    // Dictionaries of any value nested 40,000 levels: within the parser's limit, far beyond the
    // caller's stack when the value is converted into the std::map of the same name.
    using Nested = Dictionary<std::string, Box>;
    const std::string name = TypeOf<Nested>().FullName();
    constexpr int kLevels = 40000;
    // One level more than kLevels, because the outermost dictionary becomes the std::map. The
    // levels counted below are those left inside it.
    const std::string text = NestedDictionaries(name, kLevels + 1);

    // Each level freed on its own: a chain this long would overflow the stack when released.
    auto release = [](Box b) {
        while (Nested* d = b.As<Nested>()) {
            // The inner box is taken out before Clear, so it survives. Assigning it to b then
            // releases a dictionary that is already empty, and no destructor runs inside another.
            Box next = d->ContainsKey("a") ? d->at("a") : Box();
            d->Clear();
            b = next;
        }
    };
    Box read = Deserialize(text);
    ASSERT_NE(read.As<Nested>(), nullptr);
    std::map<std::string, Box> converted;
    // Dictionary and std::map share one type name in the text but are different C++ types, so the
    // content has to be converted and cannot just be handed over.
    ASSERT_TRUE(BoxTo(read, converted));
    int depth = 1;
    Box level = converted.at("a");
    for (; level.As<Nested>() && level.As<Nested>()->ContainsKey("a"); level = level.As<Nested>()->at("a")) ++depth;
    EXPECT_EQ(depth, kLevels);
    // The counter still holds a box on the innermost dictionary; it lets go before the chain is
    // taken apart.
    level = Box();
    Box top = converted.at("a");
    converted.clear();
    release(top);
    release(read);
}

// A reader made by a caller reads on the caller's stack, so it stops at a depth any stack holds;
// the text readers go as deep as the parser does (above).
TEST(JsonSerializer, AReaderOnTheCallersStackRefusesValuesNestedBeyondItsLimit) {
    using Nested = platform::Dictionary<std::string, Box>;
    const std::string name = platform::TypeOf<Nested>().FullName();
    // Values on both sides of the limit: 511 and 512 must read in full, and 13000 must be cut. The
    // last one is one less than the parser's own limit, so the parser accepts it and the reader
    // alone does the cutting.
    for (int levels : {100, 511, 512, 13000, static_cast<int>(platform::json::kMaxDepth) - 1}) {
        SCOPED_TRACE(levels);
        const std::string text = jsontest::NestedDictionaries(name, levels);
        platform::json::Document doc = platform::json::Parse(text);
        ASSERT_EQ(doc.MaxDepth(), static_cast<uint32_t>(levels));
        Box read;
        std::vector<std::string> messages;
        {
            platform::json::Reader r;
            // Succeeds even when the value goes too deep. What is lost is the part beyond the
            // limit; the caller learns of it from the messages.
            EXPECT_TRUE(r.ReadShared(doc.Root(), platform::TypeOf<Box>(), read));
            messages = r.Messages();
        }
        // The levels read: a dictionary drops the entry it could not read, so the value ends at the limit.
        int depth = 0;
        // Counts dictionaries from the outside in and stops at one without "a". For 13000 levels
        // the 512th dictionary has lost its entry, so the count is 512.
        for (Box level = read; Nested* d = level.As<Nested>(); level = d->ContainsKey("a") ? d->at("a") : Box()) ++depth;
        if (levels <= static_cast<int>(platform::json::kCallerStackDepth)) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(depth, levels);
        } else {
            ASSERT_EQ(messages.size(), 1u);
            // The number is written out here and in the depth check, so a change of
            // kCallerStackDepth needs a change in both.
            EXPECT_EQ(messages[0], "Value nested deeper than 512 levels; left as it was");
            EXPECT_EQ(depth, 512);
        }
    }
}

TEST(JsonSerializer, GraphsBeyondTheDepthLimitLoseTheDeepestLinkOnly) {
    // With three levels a point this comes to about 102,000 levels, more than the writer goes
    // down.
    Points points = Chain(34000);
    std::vector<std::string> messages;
    std::string text = Write(points, &messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("nested deeper than"), std::string::npos);
    // The text still reads, every point is there, and only one link is missing.
    Points back = DeserializeAs<Points>(text);
    ASSERT_EQ(back.size(), points.size());
    size_t links = 0;
    for (const auto& p : back) links += p->RoadLinks.size();
    // A full chain of 34,000 points has 33,999 links, and one is missing, which makes 33,998. The
    // point beyond the cut is not lost, because the array lists it as well; it is written there,
    // near the top again, and the rest of the chain goes on from it.
    EXPECT_EQ(links, points.size() - 2);
    Unlink(points);
    Unlink(back);
}


TEST(JsonSerializer, ReferenceNumbersInAnyOrderAndSizeResolve) {
    struct Case {
        const char* guard;
        const char* resident;
    } cases[] = {
        {"0", "1"}, {"7", "3"}, {"4095", "4096"}, {"5000000", "2"}, {"-2", "9223372036854775807"}, {"100000", "100001"},
    };
    for (const Case& c : cases) {
        // The number is put in as text, so the rows can go from small ones to a negative one and
        // the largest signed 64-bit value. Both dogs and animals get numbers, but only the guard
        // is referred to, which shows that the two are kept apart.
        std::string text = std::string(R"({"Guard":{"Name":"a","$id":")") + c.guard + R"("},"Resident":{"Name":"b","$id":")" +
                           c.resident + R"("},"Anything":{"$ref":")" + c.guard + R"("}})";
        std::vector<std::string> messages;
        Kennel k = DeserializeAs<Kennel>(text, &messages);
        EXPECT_TRUE(messages.empty()) << text;
        ASSERT_NE(k.Guard, nullptr) << text;
        EXPECT_EQ(k.Anything.Get(), k.Guard.get()) << text;
        // The same number twice is refused wherever it is kept.
        std::string twice = std::string(R"({"Guard":{"Name":"a","$id":")") + c.guard + R"("},"Resident":{"Name":"b","$id":")" +
                            c.guard + R"("}})";
        messages.clear();
        Kennel t = DeserializeAs<Kennel>(twice, &messages);
        // The duplicate is found for close numbers and for far ones alike, with the same message.
        ASSERT_EQ(messages.size(), 1u) << twice;
        EXPECT_EQ(messages[0], std::string(R"("$id" )") + c.guard + " is defined more than once; the first definition stands");
    }
    // A far number first, then the numbers below it grow up to it: still one definition each.
    std::vector<std::string> messages;
    std::string items = "[";
    // The numbers run backwards: element 0 has 5999 and element 5999 has 0. The two references at
    // the end therefore point to the first and to the last of the 6,000 elements, and the array
    // has 6,002.
    for (int i = 0; i < 6000; ++i) items += R"({"Name":"n)" + std::to_string(i) + R"(","$id":")" + std::to_string(5999 - i) + R"("},)";
    items += R"({"$ref":"5999"},{"$ref":"0"}])";
    auto read = DeserializeAs<std::vector<std::shared_ptr<Animal>>>(items, &messages);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(read.size(), 6002u);
    EXPECT_EQ(read[6000], read[0]);
    EXPECT_EQ(read[6001], read[5999]);
    messages.clear();
    DeserializeAs<std::vector<std::shared_ptr<Animal>>>(R"([{"Name":"a","$id":"5000"},{"Name":"b","$id":"5000"}])", &messages);
    EXPECT_EQ(messages, (std::vector<std::string>{R"("$id" 5000 is defined more than once; the first definition stands)"}));
}

TEST(JsonSerializer, ReadsAndWritesInsideAReadOrWriteLeaveItIntact) {
    // The inner texts run while the outer tree and the outer numbering are in use.
    auto shared = std::make_shared<Envelope>();
    shared->inner = {4, 5, 6};
    shared->name = "shared";
    // The first and last entries are one instance and the middle one is another, so a number must
    // be given before the inner texts run and still be right after them.
    std::vector<std::shared_ptr<Envelope>> list{shared, std::make_shared<Envelope>(), shared};
    list[1]->inner = {7};
    list[1]->name = "second";
    std::string text = Write(list);
    // The inner texts carry their own "$type" and their quotes are escaped. The outer numbering is
    // untouched by them: shared has 0, and the last entry refers to 0.
    EXPECT_EQ(text, R"({"$content":[{"Inner":"{\"$content\":[4,5,6],\"$type\":\"System.Int32[]\"}","Name":"shared","$id":"0"},)"
                    R"({"Inner":"{\"$content\":[7],\"$type\":\"System.Int32[]\"}","Name":"second"},{"$ref":"0"}],)"
                    R"("$type":"Game.Envelope[]"})");
    std::vector<std::string> messages;
    auto back = DeserializeAs<std::vector<std::shared_ptr<Envelope>>>(text, &messages);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], back[2]);
    EXPECT_EQ(back[0]->inner, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(back[0]->name, "shared");
    EXPECT_EQ(back[1]->inner, (std::vector<int>{7}));
    EXPECT_EQ(back[1]->name, "second");
}

TEST(JsonSerializer, AReadKnowsNoInstanceOfTheReadBeforeItAndHoldsNoneAfterIt) {
    // Numbers kept by index and far ones kept aside.
    for (const char* id : {"1", "5000000", "-3"}) {
        std::string first = std::string(R"({"Guard":{"Name":"a","$id":")") + id + R"("}})";
        std::vector<std::string> messages;
        Kennel k = DeserializeAs<Kennel>(first, &messages);
        EXPECT_TRUE(messages.empty()) << first;
        ASSERT_NE(k.Guard, nullptr) << first;
        // Watches the dog without owning it. Once k.Guard is reset, the dog must be gone; if the
        // reader kept its table of instances after the read, the pointer would not have expired.
        std::weak_ptr<Dog> read = k.Guard;
        k.Guard.reset();
        EXPECT_TRUE(read.expired()) << first;

        // Uses the same number with no definition in this text. Finding one would mean that the
        // first read had left its numbers behind.
        std::string second = std::string(R"({"Guard":{"$ref":")") + id + R"("}})";
        Kennel later = DeserializeAs<Kennel>(second, &messages);
        EXPECT_EQ(later.Guard, nullptr) << second;
        EXPECT_EQ(messages, (std::vector<std::string>{std::string(R"(No instance with "$id" )") + id +
                                                      R"( has been read before its "$ref")"}));
    }
}

TEST(JsonSerializer, MembersReadInDeclaredOrderWhateverTheTextsOrder) {
    // Members are looked for in the order the type declares them; text in that order is the
    // common case, every other order, gap or surplus must read the same way.
    struct Case {
        // point, lineCount and speedLimit are what must come out, with the defaults 0, 1 and the
        // largest float where the text gives nothing usable. A null for y changes nothing and is
        // not reported. 2.5 becomes 2 by the rounding to even. Messages stand in declared order,
        // so Point comes first even when the text has it second.
        const char* text;
        platform::Vector3 point;
        int lineCount;
        float speedLimit;
        std::vector<std::string> messages;
    } cases[] = {
        {R"({"Point":{"x":1,"y":2,"z":3},"RoadLinks":[],"LineCount":2,"SpeedLimit":30})", {1, 2, 3}, 2, 30, {}},
        {R"({"SpeedLimit":30,"LineCount":2,"Point":{"z":3,"y":2,"x":1}})", {1, 2, 3}, 2, 30, {}},
        {R"({"LineCount":2,"Point":{"y":2},"SpeedLimit":30})", {0, 2, 0}, 2, 30, {}},
        {R"({"Unknown":5,"LineCount":3,"Other":{"a":1},"Point":{"w":9,"x":4}})", {4, 0, 0}, 3, FLT_MAX, {}},
        {R"({"SpeedLimit":20,"$id":"3"})", {0, 0, 0}, 1, 20, {}},
        {R"({"$id":"3","LineCount":5,"Point":{"x":1,"$type":"Platform.Vector3"}})", {1, 0, 0}, 5, FLT_MAX, {}},
        {R"({"SpeedLimit":true,"Point":5,"LineCount":"two"})", {0, 0, 0}, 1, FLT_MAX,
         {"Expected an object for Platform.Vector3 but got 5", "PrimitiveConverter expected number but got String in \"two\"",
          "PrimitiveConverter expected number but got Boolean in true"}},
        {R"({"LineCount":2.5,"Point":{"x":"1","y":null,"z":[]}})", {0, 0, 0}, 2, FLT_MAX,
         {"PrimitiveConverter expected number but got String in \"1\"", "PrimitiveConverter expected number but got Array in [...]"}},
        {R"({"LineCount":3000000000})", {0, 0, 0}, 1, FLT_MAX, {"PrimitiveConverter: 3000000000 is out of range"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        auto p = DeserializeAs<std::shared_ptr<RoadPoint>>(c.text, &messages);
        ASSERT_NE(p, nullptr) << c.text;
        EXPECT_EQ(p->Point.x, c.point.x) << c.text;
        EXPECT_EQ(p->Point.y, c.point.y) << c.text;
        EXPECT_EQ(p->Point.z, c.point.z) << c.text;
        EXPECT_EQ(p->LineCount, c.lineCount) << c.text;
        EXPECT_EQ(p->SpeedLimit, c.speedLimit) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
    }
    // A key given twice is malformed text, wherever it stands.
    for (const char* text : {R"({"LineCount":1,"LineCount":2})", R"({"Point":{"x":1,"y":2,"x":3}})"})
        EXPECT_THROW(DeserializeAs<std::shared_ptr<RoadPoint>>(text), ParseError) << text;
}

TEST(JsonSerializer, AReferenceResolvesWhereverItsInstanceStands) {
    // Kennel declares Resident, Guard, Anything: reading follows that order, not the text's. A
    // reference read before its instance resolves when the type it names can be told: by "$type",
    // or by a slot type that admits no derived types.
    struct Case {
        const char* text;
        // True when Guard and Anything must end as the same dog named "a". False when the guard's
        // reference cannot be met and the slot stays null.
        bool anythingIsGuard;
        std::vector<std::string> messages;
    } cases[] = {
        {R"({"Guard":{"Name":"a","$id":"1"},"Anything":{"$ref":"1"}})", true, {}},
        {R"({"Anything":{"$ref":"1"},"Guard":{"Name":"a","$id":"1"}})", true, {}},
        {R"({"Guard":{"$ref":"1"},"Anything":{"Name":"a","$type":"Game.Dog","$id":"1"}})", true, {}},
        // Resident is an Animal: without "$type" its instance could be any kind of animal.
        {R"({"Resident":{"$ref":"2"},"Guard":{"Name":"a","$id":"2"},"Anything":{"$ref":"2"}})", true,
         {R"(No instance with "$id" 2 has been read before its "$ref")"}},
        // "$type" names a kind the referring slot cannot hold: nothing is made ahead.
        {R"({"Guard":{"$ref":"3"},"Anything":{"$type":"Game.Animal","$id":"3"}})", false,
         {R"(No instance with "$id" 3 has been read before its "$ref")"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        Kennel k = DeserializeAs<Kennel>(c.text, &messages);
        EXPECT_EQ(messages, c.messages) << c.text;
        // Holds in every row: Resident is either not in the text or has a reference that cannot be
        // resolved when it is read. That reference is not tried again later, even though Guard
        // defines the number.
        EXPECT_EQ(k.Resident, nullptr) << c.text;
        if (c.anythingIsGuard) {
            ASSERT_NE(k.Guard, nullptr) << c.text;
            EXPECT_EQ(k.Guard->Name, "a") << c.text;
            EXPECT_EQ(k.Anything.Get(), k.Guard.get()) << c.text;
        } else {
            EXPECT_EQ(k.Guard, nullptr) << c.text;
        }
    }
}

TEST(JsonSerializer, InstancesReferredToAheadOfTheirTextAreFilledOnceAndKeptTogether) {
    // A chain whose every link points at an instance written later, and one written only inside a
    // member nobody reads: each is one instance, filled from its own text.
    std::vector<std::string> messages;
    // The first element is read before the text that defines it. The dog is made ahead, as "$type"
    // tells its kind, and filled when its own text is reached; making a second one there would
    // break the comparisons of walk[0] and walk[1].
    auto walk = DeserializeAs<std::vector<std::shared_ptr<Dog>>>(
        R"([{"$ref":"1"},{"Name":"a","$type":"Game.Dog","$id":"1"},{"$ref":"1"}])",
        &messages);
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0]);
    ASSERT_EQ(walk.size(), 3u);
    ASSERT_NE(walk[0], nullptr);
    EXPECT_EQ(walk[0]->Name, "a");
    EXPECT_EQ(walk[0], walk[1]);
    EXPECT_EQ(walk[0], walk[2]);

    // Kennel has no member called Unread, so nothing would read that object in the normal course.
    // The guard must still get the name from it.
    Kennel k = DeserializeAs<Kennel>(
        R"({"Guard":{"$ref":"7"},"Unread":{"Name":"hidden","$type":"Game.Dog","$id":"7"}})", &messages);
    ASSERT_NE(k.Guard, nullptr);
    EXPECT_EQ(k.Guard->Name, "hidden");
}

TEST(JsonSerializer, SerializingIntoAStringReplacesWhatItHeld) {
    Points points;
    for (int i = 0; i < 3; ++i) points.push_back(std::make_shared<RoadPoint>());
    auto l = std::make_shared<RoadLink>();
    l->Link = points[2];
    points[0]->RoadLinks.push_back(l);
    // Longer than some of the results and shorter than others, so neither leftover text at the end
    // nor an old beginning would go unnoticed.
    std::string out = "old text that is longer than nothing";
    SerializeTo(out, points);
    EXPECT_EQ(out, Write(points));
    SerializeTo(out, 5);
    EXPECT_EQ(out, R"({"$content":5,"$type":"System.Int32"})");
    std::shared_ptr<RoadPoint> none;
    // A null pointer has no instance whose type could be named, so the text is plain null, without
    // a wrapper.
    SerializeTo(out, none);
    EXPECT_EQ(out, "null");
    Unlink(points);
}

// The text written through a value tree and then printed, as the writer made it before it
// printed as it goes.
template <class T>
std::string TreeText(const T& value, std::vector<std::string>* messages) {
    Document doc;
    // A shared pointer is followed to its instance and the instance's real type, and the address
    // is passed a second time so that the top itself can be referred to, as in a list that
    // contains itself. Other values are written under their static type and have no such identity.
    if constexpr (IsShared<T>::value) {
        auto [instance, runtime] = DynamicOf(value.get());
        WriteDocument(doc, instance, *runtime, TypeOf<Box>(), instance, messages);
    } else {
        WriteDocument(doc, &value, TypeOf<T>(), TypeOf<Box>(), nullptr, messages);
    }
    return Print(doc.Root());
}

// Prints as it goes, then checks the text and the messages against the tree's.
template <class T>
void ExpectTreeText(const T& value, const std::string& name, const char* expected = nullptr) {
    std::vector<std::string> printedMessages, treeMessages;
    std::string printed = Write(value, &printedMessages);
    std::string tree = TreeText(value, &treeMessages);
    EXPECT_EQ(printed, tree) << name;
    EXPECT_EQ(printedMessages, treeMessages) << name;
    // Comparing the two ways alone would miss an error that both make. The fixed text, where one
    // is given, guards against that.
    if (expected) {
        EXPECT_EQ(printed, expected) << name;
    }
}

TEST(JsonSerializer, PrintingAsItGoesMakesTheTextOfTheTree) {
    TypeOf<Dog>();
    // A shared dog held as its base and as itself, and a sole owner that is never referred to.
    Kennel kennel;
    auto dog = std::make_shared<Dog>();
    dog->Name = "Rex";
    kennel.Resident = dog;
    kennel.Guard = dog;
    kennel.Anything = Box::From(std::make_shared<Dog>());
    ExpectTreeText(kennel, "shared polymorphic member",
                   R"({"Resident":{"Legs":4,"Name":"Rex","$type":"Game.Dog","$id":"1"},"Guard":{"$ref":"1"},)"
                   R"("Anything":{"Legs":4,"Name":"","$type":"Game.Dog"},"$type":"Game.Kennel"})");
    // Leaves Resident as the one owner. The same dog is then written without "$id", because
    // nothing else in the kennel refers to it.
    dog.reset();
    kennel.Guard.reset();
    ExpectTreeText(kennel, "sole owners",
                   R"({"Resident":{"Legs":4,"Name":"Rex","$type":"Game.Dog"},"Guard":null,)"
                   R"("Anything":{"Legs":4,"Name":"","$type":"Game.Dog"},"$type":"Game.Kennel"})");

    // A cycle: each point is referred to by the other's link.
    Points cycle{std::make_shared<RoadPoint>(), std::make_shared<RoadPoint>()};
    for (int i = 0; i < 2; ++i) {
        auto l = std::make_shared<RoadLink>();
        // With two points, 1 - i is always the other one: 0 links to 1 and 1 links to 0.
        l->Link = cycle[static_cast<size_t>(1 - i)];
        cycle[static_cast<size_t>(i)]->RoadLinks.push_back(l);
    }
    ExpectTreeText(cycle, "cycle");

    // Referred-to values that are no objects, one inside another, and objects with no members.
    auto inner = std::make_shared<Animal>();
    auto animals = std::make_shared<List<std::shared_ptr<Animal>>>();
    animals->push_back(inner);
    animals->push_back(inner);
    std::vector<std::shared_ptr<List<std::shared_ptr<Animal>>>> lists{animals, animals};
    // A list has no place for "$id", so it is wrapped in "$content" for the number even though its
    // type is known and not written. The animals inside are numbered after their list, which has
    // 0.
    ExpectTreeText(lists, "shared list of shared instances",
                   R"({"$content":[{"$content":[{"Name":"","$id":"1"},{"$ref":"1"}],"$id":"0"},{"$ref":"0"}],)"
                   R"("$type":"System.Collections.Generic.List`1[[Game.Animal, Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null]][]"})");
    auto empty = std::make_shared<Empty>();
    std::vector<std::shared_ptr<Empty>> empties{empty, empty};
    ExpectTreeText(empties, "empty objects", R"({"$content":[{"$id":"0"},{"$ref":"0"}],"$type":"Game.Empty[]"})");
    std::vector<Box> boxes{Box::From(animals), Box::From(animals)};
    ExpectTreeText(boxes, "boxed shared list");
    // A dictionary with other keys is an array, wrapped when its type is written.
    auto byNumber = std::make_shared<Dictionary<int, std::shared_ptr<Animal>>>();
    (*byNumber)[1] = inner;
    (*byNumber)[2] = inner;
    // inner stands in the dictionary twice and again in a box of its own, so references have to
    // work from inside the wrapped array and from outside it.
    std::vector<Box> dictionaries{Box::From(byNumber), Box::From(byNumber), Box::From(inner)};
    ExpectTreeText(dictionaries, "boxed dictionary of shared instances");

    // Values left out: in an array, in members, as a dictionary's value and a pair's key.
    struct Opaque {};
    // A struct declared inside a function is a type of its own, so this Opaque is not the one in
    // the earlier test and needs another name in the registry.
    TypeInfo& opaque = TypeRegistry::Register("Game.PrintOpaque", typeid(Opaque), nullptr);
    opaque.SetKind(TypeKind::Primitive);
    std::vector<Box> leftOut{Box(std::make_shared<Opaque>(), &opaque), Box::From(1), Box(std::make_shared<Opaque>(), &opaque)};
    ExpectTreeText(leftOut, "left out of an array");
    Everything e;
    // Above the largest signed 64-bit value. Both ways of writing must treat it the same and
    // report it with the same message.
    e.u64 = 18446744073709551615UL;
    e.boxed = Box(std::make_shared<Opaque>(), &opaque);
    e.byNumber[3] = true;
    e.pair = {1, "one"};
    e.f = 0.7f;
    e.d = -1e-7;
    e.c = u'\u0416';
    e.s = "tab\t \"q\" \xF0\x9F\x98\x80";
    e.powers = static_cast<Powers>(5);
    // Has no name in the enumeration, so it goes out as a number, while the flags value above goes
    // out as names.
    e.mode = static_cast<Mode>(9);
    // The quote in the key must be escaped when it becomes a member name, just as in a string
    // value.
    e.byName["k\"ey"] = 4;
    e.list = {"a"};
    e.maybe = 2;
    e.type = &TypeOf<Dialog>();
    ExpectTreeText(e, "every converter, with a number too large and a value left out");
    std::vector<Box> pairs{Box::From(std::pair<Box, int>{Box(std::make_shared<Opaque>(), &opaque), 5}),
                           Box::From(Dictionary<int, Box>{{1, Box(std::make_shared<Opaque>(), &opaque)}, {2, Box::From(3)}}),
                           // An entry left out after its key, an instance referred to again below.
                           Box::From(Dictionary<std::shared_ptr<Animal>, Box>{{inner, Box(std::make_shared<Opaque>(), &opaque)}}),
                           Box::From(inner)};
    // The value turns out to be unwritable only after the key. If the key stayed in the printed
    // text, or if the last box referred to a definition that had been dropped with the entry, the
    // two texts would differ.
    ExpectTreeText(pairs, "left out of a pair and a dictionary");

    // A codec that writes only values, and numbers an instance in its value.
    WithSealed sealed;
    sealed.first.inside = std::make_shared<Animal>();
    // The instance first appears inside the value made by the codec and then as a normal member.
    // The number given inside must still count when the writer returns to printing directly.
    sealed.again = sealed.first.inside;
    ExpectTreeText(sealed, "instance numbered in a written value",
                   R"({"first":{"Name":"","$id":"1"},"again":{"$ref":"1"},"$type":"Game.WithSealed"})");

    // A member described by hand with only its value form.
    struct ValueOnly {
        int n = 3;
    };
    // Static, so the type is registered once and the reference stays valid for the boxes that use
    // it.
    static TypeInfo& valueOnly = [] () -> TypeInfo& {
        TypeInfo& t = TypeRegistry::Register("Game.ValueOnly", typeid(ValueOnly), nullptr);
        MemberInfo m;
        m.name = "n";
        m.declaredType = &detail::DeclaredOf<int>;
        // Only the form that fills a Value is set, and nothing that prints directly. The writer
        // must accept such a member and turn its value into text in the right place.
        m.write = [](Writer& w, const void* o, Value& out) { return Codec<int>::Write(w, static_cast<const ValueOnly*>(o)->n, out); };
        t.AddMember(std::move(m));
        return t;
    }();
    std::vector<Box> handMade{Box(std::make_shared<ValueOnly>(), &valueOnly)};
    ExpectTreeText(handMade, "member with only a value form", R"({"$content":[{"n":3,"$type":"Game.ValueOnly"}],"$type":"System.Object[]"})");
    Unlink(cycle);
}

TEST(JsonSerializer, PrintingAsItGoesMakesTheTextOfTheTreeForDeepGraphs) {
    // Within the depth limit, and beyond it (where the deepest link is left out with a message).
    for (int n : {200, 34000}) {
        // Every third link adds one from a point to itself, so the texts contain references as
        // well as nesting. With 34,000 points this tests what happens when the cut and the
        // references come together: the texts and the messages must still agree.
        Points points = Chain(n, 3);
        ExpectTreeText(points, std::to_string(n) + " linked points");
        // Some points own themselves through these links, so the vector alone would not free them.
        Unlink(points);
    }
}

}  // namespace
}  // namespace platform::json
