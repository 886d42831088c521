// Fuzzing the typed JSON reader: no text may crash, hang or read out of bounds, and what the
// writer makes of any result must read back. Build with tests/fuzz/build.sh.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/VerdanSerializier.h"
#include "platform/core/JsonParser.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Serializer.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector3.h"

namespace fuzz {

using platform::TypeBuilder;
using platform::TypeInfo;
using platform::TypeTag;

enum class Kind { A = 0, B = 1, C = 2 };
TypeInfo& DescribeType(TypeTag<Kind>) {
    return TypeBuilder<Kind>("Fuzz.Kind").Value("A", Kind::A).Value("B", Kind::B).Value("C", Kind::C).Info();
}
enum class Bits : uint16_t { None = 0, One = 1, Two = 2, Four = 4 };
TypeInfo& DescribeType(TypeTag<Bits>) {
    return TypeBuilder<Bits>("Fuzz.Bits").Value("None", Bits::None).Value("One", Bits::One).Value("Two", Bits::Two).Value("Four", Bits::Four).Flags().Info();
}

class Node {
public:
    virtual ~Node() = default;
    std::string Name;
    std::shared_ptr<Node> Next;
    std::vector<std::shared_ptr<Node>> Links;
    friend TypeInfo& DescribeType(TypeTag<Node>) {
        return TypeBuilder<Node>("Fuzz.Node").Field("Name", &Node::Name).Field("Next", &Node::Next).Field("Links", &Node::Links).Info();
    }
};
class Leaf : public Node {
public:
    double Weight = 0;
    friend TypeInfo& DescribeType(TypeTag<Leaf>) {
        return TypeBuilder<Leaf>("Fuzz.Leaf").Base<Node>().Field("Weight", &Leaf::Weight).Info();
    }
};

struct Record {
    bool b = false;
    int8_t i8 = 0;
    uint16_t u16 = 0;
    int i = 0;
    uint64_t u = 0;
    float f = 0;
    double d = 0;
    char16_t c = 0;
    std::string s;
    Kind kind = Kind::A;
    Bits bits = Bits::None;
    std::vector<int> array;
    platform::List<std::string> list;
    platform::Dictionary<std::string, platform::Box> byName;
    platform::Dictionary<int, float> byNumber;
    std::map<Kind, int> byKind;
    std::optional<int> maybe;
    std::pair<int, std::string> pair;
    platform::Box any;
    const TypeInfo* type = nullptr;
    std::shared_ptr<Node> node;
    platform::Vector3 v;
    platform::Rect rect;
    platform::Bounds bounds;
    platform::Color color;
    platform::AnimationCurve curve;
    friend TypeInfo& DescribeType(TypeTag<Record>) {
        return TypeBuilder<Record>("Fuzz.Record")
            .Field("b", &Record::b).Field("i8", &Record::i8).Field("u16", &Record::u16).Field("i", &Record::i)
            .Field("u", &Record::u).Field("f", &Record::f).Field("d", &Record::d).Field("c", &Record::c)
            .Field("s", &Record::s).Field("kind", &Record::kind).Field("bits", &Record::bits)
            .Field("array", &Record::array).Field("list", &Record::list).Field("byName", &Record::byName)
            .Field("byNumber", &Record::byNumber).Field("byKind", &Record::byKind).Field("maybe", &Record::maybe)
            .Field("pair", &Record::pair).Field("any", &Record::any).Field("type", &Record::type)
            .Field("node", &Record::node).Field("v", &Record::v).Field("rect", &Record::rect)
            .Field("bounds", &Record::bounds).Field("color", &Record::color).Field("curve", &Record::curve)
            .Info();
    }
};

void Register() {
    platform::TypeOf<Record>();
    platform::TypeOf<Leaf>();
    platform::TypeOf<std::vector<std::shared_ptr<Node>>>();
    platform::TypeOf<platform::List<platform::Box>>();
    platform::TypeOf<platform::Dictionary<std::string, platform::Box>>();
    platform::TypeOf<platform::Dictionary<int, int>>();
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (fuzz::Register(), true);
    (void)registered;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    // The tree: what is printed parses and prints the same again.
    try {
        platform::json::Document doc = platform::json::Parse(text);
        std::string printed = platform::json::Print(doc.Root());
        platform::json::Document again;
        try {
            again = platform::json::Parse(printed);
        } catch (const platform::json::ParseError&) {
            __builtin_trap();
        }
        if (platform::json::Print(again.Root()) != printed) __builtin_trap();
    } catch (const platform::json::ParseError&) {
    }

    // Read as any object, write the result, and read that back.
    try {
        platform::Box value = VerdanSerializier::JSONDeserialize(text);
        std::string written = VerdanSerializier::JSONSerialize(value);
        try {
            VerdanSerializier::JSONDeserialize(written);
        } catch (const platform::json::ParseError&) {
            __builtin_trap();
        }
    } catch (const platform::json::ParseError&) {
    }

    // Read into a record with a member of every kind.
    try {
        fuzz::Record record = VerdanSerializier::JSONDeserialize<fuzz::Record>(text);
        VerdanSerializier::JSONSerialize(record);
    } catch (const platform::json::ParseError&) {
    }
    return 0;
}
