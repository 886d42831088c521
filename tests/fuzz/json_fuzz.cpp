// Fuzzing the typed JSON reader: no text may crash, hang, leak or read out of bounds, what the
// writer makes of any result must read back, and any value converts to the profile's value types
// as the profile store reads them. Run with tests/fuzz/run.sh.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "economy/WeaponNameList.h"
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

// Puts one input text through three independent passes: a parse and print of the plain tree, a
// read into whatever object the text describes, and a read into the fixed Record type. A
// ParseError on the input itself is an accepted outcome, while one on text the writer produced
// traps. The types are registered once, before the first input is read. Objects from the second
// and third pass go to a Releaser, which takes their links apart when the input is done.
enum class Kind { A = 0, B = 1, C = 2 };
TypeInfo& DescribeType(TypeTag<Kind>) {
    return TypeBuilder<Kind>("Fuzz.Kind").Value("A", Kind::A).Value("B", Kind::B).Value("C", Kind::C).Info();
}
enum class Bits : uint16_t { None = 0, One = 1, Two = 2, Four = 4 };
// The named values are separate bits, so One and Four together make 5, which collides with no
// other name.
TypeInfo& DescribeType(TypeTag<Bits>) {
    return TypeBuilder<Bits>("Fuzz.Bits").Value("None", Bits::None).Value("One", Bits::One).Value("Two", Bits::Two).Value("Four", Bits::Four).Flags().Info();
}

// Next and Links can lead back to the same node, and a node whose Next is itself holds its own
// count above zero for good. The virtual destructor lets a Leaf be held and identified through a
// pointer to Node.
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

// The number members differ in range on purpose of coverage: 300 fits u16 but not i8, and -1 fits
// i but not u. The members any, node and byName can hold further objects, so Releaser::AddMembers
// must empty them; a new member of that sort has to be added there too.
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

// Shaped like the profile's achievement state and loadout records.
struct AchievementState {
    bool isDone = false;
    int achiveCounter = 0;
    int achiveTarget = 0;
    friend TypeInfo& DescribeType(TypeTag<AchievementState>) {
        return TypeBuilder<AchievementState>("Fuzz.Achievement+SaveLoadAchievmentStruct")
            .Struct()
            .Field("isDone", &AchievementState::isDone)
            .Field("achiveCounter", &AchievementState::achiveCounter)
            .Field("achiveTarget", &AchievementState::achiveTarget)
            .Info();
    }
};
struct Loadout {
    platform::Dictionary<std::string, int> Weapons;
    platform::Dictionary<std::string, int> Skin;
    // Parentheses matter here: they give three zeros, where braces would give the two elements 3
    // and 0.
    std::vector<int> ActiveSuperpowers = std::vector<int>(3, 0);
    friend TypeInfo& DescribeType(TypeTag<Loadout>) {
        return TypeBuilder<Loadout>("Fuzz.Shop.Loadout")
            .Field("Weapons", &Loadout::Weapons)
            .Field("Skin", &Loadout::Skin)
            .Field("ActiveSuperpowers", &Loadout::ActiveSuperpowers)
            .Info();
    }
};

// The profile's read of one value: the type's name registered first, then the boxed value
// converted, by the scalar conversions or through the tree for types that share a name.
template <class T>
void ReadAs(const platform::Box& box) {
    // Done before the null check, so the type is declared even when there is nothing to convert.
    platform::json::Codec<T>::Declared();
    T value{};
    // A null box leaves the default value. The converted value is thrown away, as only the
    // conversion itself is under test.
    if (!box.IsNull()) platform::json::BoxTo(box, value);
}

// The same box is tried as types it mostly won't match. A ParseError from one of them would leave
// this function and end the caller's whole pass, skipping the types after it.
void ReadAsProfileValues(const platform::Box& box) {
    ReadAs<int>(box);
    ReadAs<int64_t>(box);
    ReadAs<bool>(box);
    ReadAs<float>(box);
    ReadAs<double>(box);
    ReadAs<std::string>(box);
    ReadAs<std::optional<int>>(box);
    ReadAs<Game::Shop::WeaponNameList>(box);
    ReadAs<AchievementState>(box);
    ReadAs<Loadout>(box);
    ReadAs<platform::Dictionary<int, int>>(box);
    ReadAs<std::map<int, int>>(box);
    ReadAs<platform::Dictionary<std::string, bool>>(box);
}

// Text may describe cycles, which shared pointers never free: the harness cuts every link of
// the values it made, so whatever leaks after that is the reader's fault.
class Releaser {
public:
    void Add(const platform::Box& b) {
        if (b) pending_.push_back(b);
    }
    // Nodes are boxed so that they share one work list with the other values.
    void Add(const std::shared_ptr<Node>& n) {
        if (n) pending_.push_back(platform::Box::From(n));
    }
    // Queues the contents first and empties the members afterwards. The other way round, a node
    // linked to itself would drop from two owners to one and could no longer be reached to cut it.
    void AddMembers(Record& r) {
        Add(r.any);
        Add(r.node);
        for (auto& [k, v] : r.byName) Add(v);
        r.any = platform::Box();
        r.node.reset();
        r.byName.Clear();
    }
    // Works from a list instead of recursing, so a long chain of nodes can't exhaust the stack.
    ~Releaser() {
        std::vector<platform::Box> kept;  // alive until the end, so no address is seen twice
        std::unordered_set<const void*> seen;
        while (!pending_.empty()) {
            // Taken out of the list before anything else, because Add may grow pending_ and would
            // invalidate a reference into it.
            platform::Box b = std::move(pending_.back());
            pending_.pop_back();
            // Ends the walk on cycles. With A linked to B and B back to A, A queues B, B queues A,
            // and the second A is dropped here.
            if (!seen.insert(b.Get()).second) continue;
            if (Node* n = b.As<Node>()) {
                // Children are queued before the links are cut, since the links are the way to
                // find them.
                Add(n->Next);
                for (auto& l : n->Links) Add(l);
                n->Next.reset();
                n->Links.clear();
            } else if (Record* r = b.As<Record>()) {
                AddMembers(*r);
            } else if (auto* list = b.As<platform::List<platform::Box>>()) {
                for (auto& e : *list) Add(e);
                list->clear();
            } else if (auto* array = b.As<std::vector<platform::Box>>()) {
                for (auto& e : *array) Add(e);
                array->clear();
            } else if (auto* map = b.As<platform::Dictionary<std::string, platform::Box>>()) {
                for (auto& [k, v] : *map) Add(v);
                map->Clear();
            } else if (auto* nodes = b.As<std::vector<std::shared_ptr<Node>>>()) {
                for (auto& e : *nodes) Add(e);
                nodes->clear();
            }
            // By the time kept is destroyed the nodes in it no longer own one another, so freeing
            // one doesn't set off a chain of nested destructors.
            kept.push_back(std::move(b));
        }
    }

private:
    std::vector<platform::Box> pending_;
};

// Leaf is named by itself because no member of Record or Node mentions it. The four containers of
// boxes or nodes listed here each have a branch in Releaser's destructor; another container that
// can hold links needs one as well.
void Register() {
    platform::TypeOf<Record>();
    platform::TypeOf<Leaf>();
    platform::TypeOf<std::vector<std::shared_ptr<Node>>>();
    platform::TypeOf<platform::List<platform::Box>>();
    platform::TypeOf<platform::Dictionary<std::string, platform::Box>>();
    platform::TypeOf<platform::Dictionary<int, int>>();
    platform::TypeOf<std::vector<platform::Box>>();
    platform::TypeOf<Game::Shop::WeaponNameList>();
    platform::TypeOf<AchievementState>();
    platform::TypeOf<Loadout>();
    platform::TypeOf<platform::Dictionary<std::string, bool>>();
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs on the first call only, so later inputs skip the registration.
    static const bool registered = (fuzz::Register(), true);
    (void)registered;
    // A view on the fuzzer's buffer, not a copy, and with no terminating zero to rely on.
    std::string_view text(reinterpret_cast<const char*>(data), size);

    // The tree: what is printed parses and prints the same again.
    try {
        platform::json::Document doc = platform::json::Parse(text);
        std::string printed = platform::json::Print(doc.Root());
        platform::json::Document again;
        // Has its own catch, because the outer one would take a failure on printed text for
        // ordinary bad input.
        try {
            again = platform::json::Parse(printed);
        } catch (const platform::json::ParseError&) {
            __builtin_trap();
        }
        // Compares the two printed texts, not the input, whose spacing may differ from the
        // printer's.
        if (platform::json::Print(again.Root()) != printed) __builtin_trap();
    } catch (const platform::json::ParseError&) {
    }

    // Read as any object, convert it as the profile would, write the result, and read that back.
    fuzz::Releaser releaser;
    try {
        platform::Box value = VerdanSerializier::JSONDeserialize(text);
        // Handed over before the conversions, so the links are still cut if a later step throws.
        releaser.Add(value);
        fuzz::ReadAsProfileValues(value);
        std::string written = VerdanSerializier::JSONSerialize(value);
        try {
            // The value read back isn't compared with the first; it only has to parse, and then be
            // released like the other.
            releaser.Add(VerdanSerializier::JSONDeserialize(written));
        } catch (const platform::json::ParseError&) {
            __builtin_trap();
        }
    } catch (const platform::json::ParseError&) {
    }

    // Read into a record with a member of every kind.
    try {
        fuzz::Record record = VerdanSerializier::JSONDeserialize<fuzz::Record>(text);
        VerdanSerializier::JSONSerialize(record);
        // Must come before the record goes out of scope at the end of this block, when its members
        // could no longer be reached.
        releaser.AddMembers(record);
    } catch (const platform::json::ParseError&) {
    }
    // Zero tells libFuzzer that the input may be kept in its corpus.
    return 0;
}
