#pragma once
// Reflective reading and writing of typed JSON text.
//
// How the engine language's values map to C++:
// - "object" (a boxed value of any type) is platform::Box: a shared pointer to the value plus the
//   descriptor of its exact type. Boxing a value copies it; boxing a std::shared_ptr<T> shares
//   the instance.
// - Class instances that can be shared, and so carry reference identity ("$id"/"$ref"), are held
//   as std::shared_ptr<T>. A class held by value is written the same way but is never shared.
// - T[] is std::vector<T>; List<T>, Dictionary<K,V> (insertion order), Queue<T> and Stack<T> are
//   the classes of platform/core/Collections.h. std::map and std::unordered_map write as
//   dictionaries, std::set and std::unordered_set as HashSet<T>, std::optional<T> as a nullable,
//   std::pair<K,V> as a key-value pair, const TypeInfo* as a type object.
// - Every other class, struct or enumeration needs a descriptor (see TypeInfo.h). A derived class
//   reached through a pointer to its base is written as itself only once it is registered
//   (used, or named in its folder's registration function, see platform/RegisterTypes.h); text
//   naming a type needs it registered too.
//
// Writing never fails: what cannot be written is left out. Reading collects its problems as
// messages and leaves what it could not read as it was; only malformed text raises (ParseError).
// Graphs and text nested deeper than the caller's stack allows (road graphs nest three levels
// per linked point) are handled on a thread whose stack is sized for them.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/Collections.h"
#include "platform/core/JsonParser.h"
#include "platform/core/JsonValue.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/TypeInfo.h"

namespace platform {

template <class T>
const TypeInfo& TypeOf();

class Box {
public:
    Box() = default;
    Box(std::shared_ptr<void> pointer, const TypeInfo* type)
        : pointer_(std::move(pointer)), type_(pointer_ ? type : nullptr) {}

    template <class T>
    static Box From(T value) {
        if constexpr (std::is_same_v<T, Box>) return value;
        else return Box(std::make_shared<T>(std::move(value)), &TypeOf<T>());
    }
    template <class T>
    static Box From(std::shared_ptr<T> instance);
    template <class T>
    static Box From(std::optional<T> value) {
        return value ? From(std::move(*value)) : Box();
    }
    static Box From(const char* text) { return From(std::string(text)); }

    bool IsNull() const { return !pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    const TypeInfo* Type() const { return type_; }
    void* Get() const { return pointer_.get(); }
    const std::shared_ptr<void>& Pointer() const& { return pointer_; }
    // Hands the pointer on, leaving the box empty.
    std::shared_ptr<void> Pointer() && {
        type_ = nullptr;
        return std::move(pointer_);
    }

    // The held value when it is a T (for described classes: a T or derived from T).
    template <class T>
    T* As() const {
        return type_ ? static_cast<T*>(type_->CastTo(pointer_.get(), TypeOf<T>())) : nullptr;
    }
    template <class T>
    std::shared_ptr<T> AsShared() const {
        T* p = As<T>();
        return p ? std::shared_ptr<T>(pointer_, p) : nullptr;
    }

private:
    std::shared_ptr<void> pointer_;
    const TypeInfo* type_ = nullptr;
};

namespace json {

// Writer: an object graph into a value tree, or printed straight as text. Numbers instances by
// first reach and, once the whole graph is written, adds "$id" to every instance that was
// referred to.
class Writer {
public:
    Writer(Document& doc, uint32_t depthLimit, bool throwWhenTooDeep);
    // A writer that prints into `text` as it goes (Print); `doc` holds the values of codecs that
    // only write values.
    Writer(Document& doc, TextSink& text, uint32_t depthLimit, bool throwWhenTooDeep);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Document& doc() { return doc_; }
    // Writes an instance of `runtime` held where `declared` is declared. `identity` is the
    // address of an instance that can be shared (held by pointer), null for one held in place.
    bool Write(const void* instance, const TypeInfo& runtime, const TypeInfo& declared, const void* identity,
               Value& out);
    // An object with room for `entries` plus the annotations the writer may add.
    Value NewObject(uint32_t entries) { return doc_.Object(entries + 2); }
    void Error(std::string message) { messages_.push_back(std::move(message)); }
    void Finish();
    std::vector<std::string>& Messages() { return messages_; }

    // ---- Printing as it goes: the text Write and the printer would make, without the tree.
    // Only for a writer made with a text. ----
    TextSink& text() { return *text_; }
    // Prints the instance; false, with nothing printed, when it is left out.
    bool Print(const void* instance, const TypeInfo& runtime, const TypeInfo& declared, const void* identity);
    // Prints a value that a codec wrote (`ok`: its result) after NumberedSoFar() was `numbered`.
    bool PrintWritten(bool ok, const Value& value, int numbered);
    int NumberedSoFar() const { return next_; }
    // Forgets the text printed after the first `mark` characters (a value left out).
    void Drop(size_t mark);
    // The whole text with "$id" added to every instance referred to, into `out`.
    void CompleteInto(std::string& out);

    // What a writer keeps about the instances it numbered; one set per thread is reused by the
    // writers that follow, so writing a large graph again allocates nothing.
    struct Numbering {
        struct Entry {
            const void* instance;
            const TypeInfo* type;
            int number;  // -1: free
        };
        // An instance as printed: its text is [start, end).
        struct Printed {
            int number;
            size_t start;
            size_t end;
        };
        struct Insert {
            size_t at;
            int number;
            uint8_t form;  // see CompleteInto
        };
        std::vector<Entry> table;  // open addressing, a power of two long
        size_t used = 0;
        std::vector<Value*> slots;      // by number: where the instance was written
        std::vector<char> referenced;   // by number: met again, so it needs "$id"
        std::vector<Printed> printed;   // in the order their text ends
        std::vector<Insert> inserts;
        bool inUse = false;
        // The number of the instance, or `next` after recording it under that number.
        int FindOrAdd(const void* instance, const TypeInfo* type, int next);
        void Clear();
    };

private:
    struct Step {
        int number;       // given to this instance, -1 for none
        uint32_t levels;  // of nesting it adds
        bool annotate;    // with "$type"
        bool ok;          // when Begin ends the write
        bool wrapped;     // printed inside {"$content":...}
        size_t start;     // of the printed text
    };
    enum class Entered { Content, Known, Refused };
    Entered Enter(const TypeInfo& runtime, const TypeInfo& declared, const void* identity, Step& step);
    // The bookkeeping before and after the nested write; false when Begin has done the write.
    [[gnu::noinline]] bool Begin(const TypeInfo& runtime, const TypeInfo& declared, const void* identity, Value& out,
                                 Step& step);
    [[gnu::noinline]] void End(const TypeInfo& runtime, Value& out, const Step& step);
    [[gnu::noinline]] bool BeginPrint(const TypeInfo& runtime, const TypeInfo& declared, const void* identity,
                                      Step& step);
    [[gnu::noinline]] void EndPrint(const TypeInfo& runtime, const Step& step);
    [[gnu::noinline]] bool PrintContent(const TypeInfo& runtime, const void* instance);
    Value Ref(int number);

    Document& doc_;
    TextSink* text_ = nullptr;
    uint32_t depth_ = 0;
    uint32_t depthLimit_;
    bool throwWhenTooDeep_;
    int next_ = 0;
    Numbering own_;
    Numbering* numbering_;
    std::vector<std::string> messages_;
};

// Values nested up to this depth are read on any caller's stack; a reader made by a caller
// refuses deeper ones (a message, the value left as it was) instead of running out of stack.
constexpr uint32_t kCallerStackDepth = 512;

// Reader: a value tree into objects, resolving "$ref" to instances read under "$id".
class Reader {
public:
    // `depthLimit`: the deepest nesting read; deeper values are refused with a message.
    explicit Reader(uint32_t depthLimit = kCallerStackDepth);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Into a value held in place (a member, an element, a local).
    bool ReadInPlace(const Value& in, const TypeInfo& declared, void* instance);
    // Into a slot holding a shared instance or a boxed value; `current` is the slot's value
    // before and after.
    bool ReadShared(const Value& in, const TypeInfo& declared, Box& current);
    // The converter of `type` alone, on a value without annotations.
    bool Convert(const TypeInfo& type, const Value& in, void* instance);

    void Error(std::string message) { messages_.push_back(std::move(message)); }
    std::vector<std::string>& Messages() { return messages_; }

    // The whole document being read: with it, a "$ref" may stand before the "$id" it names. The
    // instance is made when the reference is met and filled when the walk reaches its text.
    void SetDocument(const Value* root) { root_ = root; }
    // Fills the instances made ahead whose text the walk never reached (call after the read).
    void FinishAhead();
    // Data files (scenes, templates) hold only finite numbers: NaN and infinities (and numbers too
    // large for a float) are refused, the value left as it was.
    void SetFiniteOnly(bool on) { finiteOnly_ = on; }
    bool finiteOnly() const { return finiteOnly_; }
    [[gnu::noinline]] bool RefuseNotFinite(const Value& in);
    // Numbers refused as not finite so far.
    int notFiniteCount() const { return notFinite_; }

private:
    struct Annotated {
        const Value* content;
        const Value* type = nullptr;
        const Value* id = nullptr;
        const Value* ref = nullptr;
    };
    Annotated Unwrap(const Value& in);
    // The work around the nested read, kept out of the recursive frames: 1 or 0 when done (read
    // or failed), -1 when the content is still to be converted.
    [[gnu::noinline]] int PrepareInPlace(const Value& in, const TypeInfo& declared, void* instance,
                                         const Value*& content, const Value*& id);
    [[gnu::noinline]] int PrepareShared(const Value& in, const TypeInfo& declared, Box& current, Box& instance,
                                        const TypeInfo*& type, const Value*& content);
    [[gnu::noinline]] void RegisterCopy(const Value& id, const TypeInfo& declared, const void* instance);
    [[gnu::noinline]] bool ConvertOther(const TypeInfo& type, const Value& in, void* instance);
    const TypeInfo* Named(const Value& typeName);
    bool Register(const Value& id, const Box& instance);
    // `declared` is the type of the slot a shared instance goes into (null: a copy in place).
    const Box* Lookup(const Value& ref, const TypeInfo* declared);
    const Box* MakeAhead(int64_t id, const TypeInfo& declared);
    [[gnu::noinline]] bool TakeAhead(const Value& in, Box& instance, const TypeInfo*& type);

public:
    // Instances by "$id": the writer numbers from 0 up, so most ids index a vector (an empty box
    // marks a free number); others go to the map. One store per thread is reused by the readers
    // that follow, so reading a large graph again grows nothing.
    struct Instances {
        std::vector<Box> numbered;
        std::unordered_map<int64_t, Box> others;
        bool inUse = false;
        void Clear();
    };

private:
    [[gnu::noinline]] bool RefuseTooDeep();

    Instances own_;
    Instances* instances_;
    std::vector<std::string> messages_;
    const Value* root_ = nullptr;
    // Built on the first "$ref" to an instance not read yet: where each "$id" stands.
    bool indexed_ = false;
    std::unordered_map<int64_t, const Value*> idText_;
    // Instances made for a reference ahead of their text, by the text that fills them.
    std::unordered_map<const Value*, Box> ahead_;
    uint32_t depth_ = 0;
    uint32_t depthLimit_;
    bool tooDeepReported_ = false;
    bool finiteOnly_ = false;
    int notFinite_ = 0;
};

// A short text of a value for messages.
std::string Excerpt(const Value& v);
bool IsReservedKey(std::string_view key);
// Flags join their names with ","; a value that no member names writes as its number.
std::string EnumText(const TypeInfo& type, int64_t value);
bool EnumFromText(Reader& r, const TypeInfo& type, std::string_view text, int64_t& value);
// UTF-16 units of a UTF-8 string (lone surrogates in their three-byte form count as one).
std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view text);

// ---- Top-level calls. Each has its own reference numbering. ----

// Writes an instance with declared type "any object" (so the text carries "$type") and prints it.
std::string SerializeInstance(const void* instance, const TypeInfo* runtime, const void* identity,
                              std::vector<std::string>* messages = nullptr);
// The same into `out` (replacing what it held), whose memory is reused.
void SerializeInstanceTo(std::string& out, const void* instance, const TypeInfo* runtime, const void* identity,
                         std::vector<std::string>* messages = nullptr);
// Writes with declared type `declared` into `doc`; deep graphs are written on a large stack.
void WriteDocument(Document& doc, const void* instance, const TypeInfo& runtime, const TypeInfo& declared,
                   const void* identity, std::vector<std::string>* messages = nullptr);
// Parses (raising ParseError) and runs `read` on the root; deep text is read on a large stack.
void ReadText(std::string_view text, const std::function<void(Reader&, const Value&)>& read,
              std::vector<std::string>* messages = nullptr);

// ---- Storage codecs: how a C++ member, element or local of type M is written and read. ----

namespace detail {
template <class T>
constexpr const char* PrimitiveName();
template <class T>
struct PrimitiveOps;
}  // namespace detail

template <class M, class Enable>
struct Codec {
    static const TypeInfo& Declared() { return TypeOf<M>(); }
    static bool Write(Writer& w, const M& value, Value& out) {
        const TypeInfo& t = TypeOf<M>();
        return w.Write(&value, t, t, nullptr, out);
    }
    static bool Print(Writer& w, const M& value) {
        const TypeInfo& t = TypeOf<M>();
        return w.Print(&value, t, t, nullptr);
    }
    static bool Read(Reader& r, const Value& in, M& value) {
        // A number or a word needs none of the annotation handling: straight to its converter.
        if constexpr (detail::PrimitiveName<M>() != nullptr)
            if (!in.IsObject() && !in.IsNull()) return detail::PrimitiveOps<M>::Read(r, TypeOf<M>(), in, &value);
        return r.ReadInPlace(in, TypeOf<M>(), &value);
    }
};

// Reports an instance that a pointer of the declared type cannot hold; false.
[[gnu::cold, gnu::noinline]] bool CannotHoldAs(Reader& r, const TypeInfo& instance, const TypeInfo& declared);

// The descriptor of the dynamic type of *p, and the address of the whole instance.
template <class T>
std::pair<const void*, const TypeInfo*> DynamicOf(const T* p) {
    if constexpr (std::is_polymorphic_v<T>) {
        if (typeid(*p) != typeid(T))
            if (const TypeInfo* t = TypeRegistry::Find(typeid(*p))) return {dynamic_cast<const void*>(p), t};
    }
    return {p, &TypeOf<T>()};
}

template <class T>
struct Codec<std::shared_ptr<T>, void> {
    static_assert(std::is_class_v<T>, "share class instances; hold other values in place or in a Box");
    static const TypeInfo& Declared() { return TypeOf<T>(); }
    static bool Write(Writer& w, const std::shared_ptr<T>& value, Value& out) {
        if (!value) {
            out = Value();
            return true;
        }
        auto [instance, runtime] = DynamicOf(value.get());
        // A pointer that is the instance's only owner is the one way to reach it: it needs no
        // search among the instances written before (its number comes all the same).
        return w.Write(instance, *runtime, TypeOf<T>(), value.use_count() > 1 ? instance : nullptr, out);
    }
    static bool Print(Writer& w, const std::shared_ptr<T>& value) {
        if (!value) {
            w.text().Put("null", 4);
            return true;
        }
        auto [instance, runtime] = DynamicOf(value.get());
        return w.Print(instance, *runtime, TypeOf<T>(), value.use_count() > 1 ? instance : nullptr);
    }
    static bool Read(Reader& r, const Value& in, std::shared_ptr<T>& value) {
        Box current = value ? Box::From(value) : Box();
        if (!r.ReadShared(in, TypeOf<T>(), current)) return false;
        if (current.IsNull()) {
            value = nullptr;
            return true;
        }
        T* cast = current.As<T>();
        if (!cast) return CannotHoldAs(r, *current.Type(), TypeOf<T>());
        value = std::shared_ptr<T>(std::move(current).Pointer(), cast);
        return true;
    }
};

template <>
struct Codec<Box, void> {
    static const TypeInfo& Declared() { return TypeOf<Box>(); }
    static bool Write(Writer& w, const Box& value, Value& out) {
        if (value.IsNull()) {
            out = Value();
            return true;
        }
        const TypeInfo& t = *value.Type();
        return w.Write(value.Get(), t, TypeOf<Box>(), t.IsReference() ? value.Get() : nullptr, out);
    }
    static bool Print(Writer& w, const Box& value) {
        if (value.IsNull()) {
            w.text().Put("null", 4);
            return true;
        }
        const TypeInfo& t = *value.Type();
        return w.Print(value.Get(), t, TypeOf<Box>(), t.IsReference() ? value.Get() : nullptr);
    }
    static bool Read(Reader& r, const Value& in, Box& value) { return r.ReadShared(in, TypeOf<Box>(), value); }
};

// Prints a value of type M; a codec that only writes values is printed through its value.
template <class M>
bool PrintAs(Writer& w, const M& value) {
    if constexpr (requires { Codec<M>::Print(w, value); }) {
        return Codec<M>::Print(w, value);
    } else {
        int numbered = w.NumberedSoFar();
        Value v;
        bool ok = Codec<M>::Write(w, value, v);
        return w.PrintWritten(ok, v, numbered);
    }
}

// ---- Descriptors of the built-in and generic types. ----

namespace detail {

template <class E>
const TypeInfo* DeclaredOf() {
    return &Codec<E>::Declared();
}

TypeInfo& Builtin(std::string name, std::type_index type, TypeKind kind);
std::string GenericName(std::string_view definition, std::initializer_list<const TypeInfo*> arguments);

template <class T>
void ValueHooks(TypeInfo& t) {
    if constexpr (std::is_default_constructible_v<T>) {
        t.create = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
        t.reset = [](void* p) { *static_cast<T*>(p) = T(); };
    }
    if constexpr (std::is_copy_assignable_v<T>)
        t.assign = [](void* to, const void* from) { *static_cast<T*>(to) = *static_cast<const T*>(from); };
}

template <class T>
constexpr const char* PrimitiveName() {
    if constexpr (std::is_same_v<T, bool>) return "System.Boolean";
    else if constexpr (std::is_same_v<T, char16_t>) return "System.Char";
    else if constexpr (std::is_same_v<T, float>) return "System.Single";
    else if constexpr (std::is_same_v<T, double>) return "System.Double";
    else if constexpr (std::is_same_v<T, signed char>) return "System.SByte";
    else if constexpr (std::is_same_v<T, unsigned char>) return "System.Byte";
    else if constexpr (std::is_same_v<T, short>) return "System.Int16";
    else if constexpr (std::is_same_v<T, unsigned short>) return "System.UInt16";
    else if constexpr (std::is_same_v<T, int>) return "System.Int32";
    else if constexpr (std::is_same_v<T, unsigned>) return "System.UInt32";
    else if constexpr (std::is_same_v<T, long> || std::is_same_v<T, long long>) return "System.Int64";
    else if constexpr (std::is_same_v<T, unsigned long> || std::is_same_v<T, unsigned long long>) return "System.UInt64";
    else return nullptr;
}

bool ReadBool(Reader& r, const Value& in, bool& out);
bool ReadInt64(Reader& r, const Value& in, int64_t min, int64_t max, int64_t& out);
bool ReadUInt64(Reader& r, const Value& in, uint64_t& out);
bool ReadDouble(Reader& r, const Value& in, double& out);
bool ReadChar(Reader& r, const Value& in, char16_t& out);
bool WriteUInt64(Writer& w, uint64_t v, Value& out);
Value CharValue(Document& doc, char16_t c);
bool PrintUInt64(Writer& w, uint64_t v);
void PrintChar(TextSink& out, char16_t c);
void PrintDouble(TextSink& out, double d);
void PrintFloat(TextSink& out, float f);
void PrintInt(TextSink& out, int64_t v);

template <class T>
struct PrimitiveOps {
    static bool Write(Writer& w, const TypeInfo&, const void* p, Value& out) {
        T v = *static_cast<const T*>(p);
        if constexpr (std::is_same_v<T, bool>) out = Value::Bool(v);
        else if constexpr (std::is_same_v<T, char16_t>) out = CharValue(w.doc(), v);
        else if constexpr (std::is_same_v<T, float>) out = Value::Double(FloatToStoredDouble(v));
        else if constexpr (std::is_same_v<T, double>) out = Value::Double(v);
        else if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) return WriteUInt64(w, v, out);
        else out = Value::Int(static_cast<int64_t>(v));
        return true;
    }
    static bool Print(Writer& w, const TypeInfo&, const void* p) {
        T v = *static_cast<const T*>(p);
        TextSink& out = w.text();
        if constexpr (std::is_same_v<T, bool>) v ? out.Put("true", 4) : out.Put("false", 5);
        else if constexpr (std::is_same_v<T, char16_t>) PrintChar(out, v);
        else if constexpr (std::is_same_v<T, float>) PrintFloat(out, v);
        else if constexpr (std::is_same_v<T, double>) PrintDouble(out, v);
        else if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) return PrintUInt64(w, v);
        else PrintInt(out, static_cast<int64_t>(v));
        return true;
    }
    static bool Read(Reader& r, const TypeInfo&, const Value& in, void* p) {
        T& out = *static_cast<T*>(p);
        if constexpr (std::is_same_v<T, bool>) {
            return ReadBool(r, in, out);
        } else if constexpr (std::is_same_v<T, char16_t>) {
            return ReadChar(r, in, out);
        } else if constexpr (std::is_floating_point_v<T>) {
            double d;
            if (!ReadDouble(r, in, d)) return false;
            T v = static_cast<T>(d);
            if (!std::isfinite(v) && r.finiteOnly()) return r.RefuseNotFinite(in);
            out = v;
            return true;
        } else if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
            uint64_t v;
            if (!ReadUInt64(r, in, v)) return false;
            out = static_cast<T>(v);
            return true;
        } else {
            int64_t v;
            if (!ReadInt64(r, in, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v)) return false;
            out = static_cast<T>(v);
            return true;
        }
    }
};

bool WriteString(Writer& w, const TypeInfo&, const void* p, Value& out);
bool PrintString(Writer& w, const TypeInfo&, const void* p);
bool PrintTypeObject(Writer& w, const TypeInfo&, const void* p);
bool ReadString(Reader& r, const TypeInfo&, const Value& in, void* p);
bool WriteTypeObject(Writer& w, const TypeInfo&, const void* p, Value& out);
bool ReadTypeObject(Reader& r, const TypeInfo&, const Value& in, void* p);
bool ExpectArray(Reader& r, const TypeInfo& type, const Value& in);

// Sequences: T[] replaces its elements; List<T> is overwritten element by element and
// extended (extra elements stay); queues, stacks and sets get the elements added.
template <class C, class E>
struct SequenceOps {
    static bool Write(Writer& w, const TypeInfo&, const void* p, Value& out) {
        const C& c = *static_cast<const C*>(p);
        out = w.doc().Array(static_cast<uint32_t>(c.size()));
        for (const auto& e : c) {
            Value& slot = w.doc().Append(out, Value());
            if (!Codec<E>::Write(w, e, slot)) w.doc().PopBack(out);
        }
        return true;
    }
    static bool Print(Writer& w, const TypeInfo&, const void* p) {
        const C& c = *static_cast<const C*>(p);
        TextSink& out = w.text();
        out.Put('[');
        bool first = true;
        for (const auto& e : c) {
            size_t mark = out.size();
            if (!first) out.Put(',');
            if (PrintAs<E>(w, e)) first = false;
            else w.Drop(mark);
        }
        out.Put(']');
        return true;
    }
    static bool Read(Reader& r, const TypeInfo& type, const Value& in, void* p) {
        if (!ExpectArray(r, type, in)) return false;
        C& c = *static_cast<C*>(p);
        auto items = in.Items();
        if constexpr (std::is_same_v<C, std::vector<E>>) {
            c.clear();
            c.resize(items.size());
            for (size_t i = 0; i < items.size(); ++i) {
                if constexpr (std::is_same_v<E, bool>) {
                    bool b = false;
                    Codec<bool>::Read(r, items[i], b);
                    c[i] = b;
                } else {
                    Codec<E>::Read(r, items[i], c[i]);
                }
            }
        } else if constexpr (std::is_same_v<C, List<E>>) {
            for (size_t i = 0; i < items.size(); ++i) {
                if (i >= c.size()) c.emplace_back();
                if constexpr (std::is_same_v<E, bool>) {
                    bool b = c[i];
                    Codec<bool>::Read(r, items[i], b);
                    c[i] = b;
                } else {
                    Codec<E>::Read(r, items[i], c[i]);
                }
            }
        } else {
            for (const Value& item : items) {
                E e{};
                if (!Codec<E>::Read(r, item, e)) continue;
                if constexpr (requires { c.insert(std::move(e)); }) c.insert(std::move(e));
                else c.push_back(std::move(e));
            }
        }
        return true;
    }
};

template <class K>
constexpr bool kKeyIsText = std::is_same_v<K, std::string> || std::is_enum_v<K>;

template <class K>
std::string KeyText(const K& key) {
    if constexpr (std::is_same_v<K, std::string>) return key;
    else return EnumText(TypeOf<K>(), static_cast<int64_t>(key));
}

template <class K>
bool KeyFromText(Reader& r, std::string_view text, K& key) {
    if constexpr (std::is_same_v<K, std::string>) {
        key.assign(text);
        return true;
    } else if constexpr (std::is_enum_v<K>) {
        int64_t v;
        if (!EnumFromText(r, TypeOf<K>(), text, v)) return false;
        key = static_cast<K>(v);
        return true;
    } else {
        return Codec<K>::Read(r, Value::StringRef(text), key);
    }
}

// Dictionaries: string and enumeration keys as an object from key text to value, other keys as
// an array of {"Key","Value"}; both forms read, reserved keys skipped, entries added or replaced.
template <class C, class K, class V>
struct DictionaryOps {
    static bool Write(Writer& w, const TypeInfo&, const void* p, Value& out) {
        const C& c = *static_cast<const C*>(p);
        Document& doc = w.doc();
        if constexpr (kKeyIsText<K>) {
            out = w.NewObject(static_cast<uint32_t>(c.size()));
            for (const auto& [k, v] : c) {
                Value& slot = doc.Add(out, KeyText(k), Value());
                if (!Codec<V>::Write(w, v, slot)) doc.PopBack(out);
            }
        } else {
            out = doc.Array(static_cast<uint32_t>(c.size()));
            for (const auto& [k, v] : c) {
                Value entry = doc.Object(2);
                Value& key = doc.AddRef(entry, "Key", Value());
                if (!Codec<K>::Write(w, k, key)) continue;
                Value& value = doc.AddRef(entry, "Value", Value());
                if (!Codec<V>::Write(w, v, value)) continue;
                doc.Append(out, entry);
            }
        }
        return true;
    }
    static bool Print(Writer& w, const TypeInfo&, const void* p) {
        const C& c = *static_cast<const C*>(p);
        TextSink& out = w.text();
        bool first = true;
        if constexpr (kKeyIsText<K>) {
            out.Put('{');
            for (const auto& [k, v] : c) {
                size_t mark = out.size();
                if (!first) out.Put(',');
                Quote(out, KeyText(k));
                out.Put(':');
                if (PrintAs<V>(w, v)) first = false;
                else w.Drop(mark);
            }
            out.Put('}');
        } else {
            out.Put('[');
            for (const auto& [k, v] : c) {
                size_t mark = out.size();
                out.Put(first ? "{\"Key\":" : ",{\"Key\":");
                if (!PrintAs<K>(w, k)) {
                    w.Drop(mark);
                    continue;
                }
                out.Put(",\"Value\":");
                if (!PrintAs<V>(w, v)) {
                    w.Drop(mark);
                    continue;
                }
                out.Put('}');
                first = false;
            }
            out.Put(']');
        }
        return true;
    }
    static bool Read(Reader& r, const TypeInfo& type, const Value& in, void* p) {
        C& c = *static_cast<C*>(p);
        if (in.IsObject()) {
            for (const Member& m : in.Members()) {
                if (IsReservedKey(m.Key())) continue;
                K k{};
                if (!KeyFromText(r, m.Key(), k)) continue;
                V v{};
                if (!Codec<V>::Read(r, m.value, v)) continue;
                c[k] = std::move(v);
            }
            return true;
        }
        if (!ExpectArray(r, type, in)) return false;
        for (const Value& entry : in.Items()) {
            const Value* key = entry.Find("Key");
            if (!key) {
                r.Error("Dictionary entry without \"Key\" in " + type.FullName());
                continue;
            }
            K k{};
            if (!Codec<K>::Read(r, *key, k)) continue;
            V v{};
            if (const Value* value = entry.Find("Value"))
                if (!Codec<V>::Read(r, *value, v)) continue;
            c[k] = std::move(v);
        }
        return true;
    }
};

template <class E>
struct NullableOps {
    static bool Write(Writer& w, const TypeInfo&, const void* p, Value& out) {
        const std::optional<E>& o = *static_cast<const std::optional<E>*>(p);
        if (!o) {
            out = Value();
            return true;
        }
        return Codec<E>::Write(w, *o, out);
    }
    static bool Print(Writer& w, const TypeInfo&, const void* p) {
        const std::optional<E>& o = *static_cast<const std::optional<E>*>(p);
        if (!o) {
            w.text().Put("null", 4);
            return true;
        }
        return PrintAs<E>(w, *o);
    }
    static bool Read(Reader& r, const TypeInfo&, const Value& in, void* p) {
        std::optional<E>& o = *static_cast<std::optional<E>*>(p);
        if (in.IsNull()) {
            o.reset();
            return true;
        }
        E v = o ? *o : E{};
        if (!Codec<E>::Read(r, in, v)) return false;
        o = std::move(v);
        return true;
    }
};

template <class K, class V>
struct PairOps {
    static bool Write(Writer& w, const TypeInfo&, const void* p, Value& out) {
        const auto& pair = *static_cast<const std::pair<K, V>*>(p);
        out = w.NewObject(2);
        Value& key = w.doc().AddRef(out, "Key", Value());
        if (!Codec<K>::Write(w, pair.first, key)) w.doc().PopBack(out);
        Value& value = w.doc().AddRef(out, "Value", Value());
        if (!Codec<V>::Write(w, pair.second, value)) w.doc().PopBack(out);
        return true;
    }
    static bool Print(Writer& w, const TypeInfo&, const void* p) {
        const auto& pair = *static_cast<const std::pair<K, V>*>(p);
        TextSink& out = w.text();
        out.Put("{\"Key\":");
        size_t mark = out.size();
        bool key = PrintAs<K>(w, pair.first);
        if (!key) w.Drop(mark - 6);
        mark = out.size();
        out.Put(key ? ",\"Value\":" : "\"Value\":");
        if (!PrintAs<V>(w, pair.second)) w.Drop(mark);
        out.Put('}');
        return true;
    }
    static bool Read(Reader& r, const TypeInfo& type, const Value& in, void* p) {
        auto& pair = *static_cast<std::pair<K, V>*>(p);
        if (!in.IsObject()) {
            r.Error("Expected an object for " + type.FullName() + " but got " + Excerpt(in));
            return false;
        }
        if (const Value* key = in.Find("Key")) Codec<K>::Read(r, *key, pair.first);
        if (const Value* value = in.Find("Value")) Codec<V>::Read(r, *value, pair.second);
        return true;
    }
};

}  // namespace detail

// Traits<T>::Make() builds the descriptor of T once.
template <class T, class Enable = void>
struct Traits {
    static TypeInfo& Make() {
        static_assert(Described<T>, "describe the type with a DescribeType function (see TypeInfo.h)");
        return *const_cast<TypeInfo*>(DescribedType<T>());
    }
};

template <class T>
struct Traits<T, std::enable_if_t<detail::PrimitiveName<T>() != nullptr>> {
    static TypeInfo& Make() {
        TypeInfo& t = detail::Builtin(detail::PrimitiveName<T>(), typeid(T), TypeKind::Primitive);
        detail::ValueHooks<T>(t);
        t.write = &detail::PrimitiveOps<T>::Write;
        t.print = &detail::PrimitiveOps<T>::Print;
        t.read = &detail::PrimitiveOps<T>::Read;
        return t;
    }
};

template <>
struct Traits<std::string> {
    static TypeInfo& Make() {
        TypeInfo& t = detail::Builtin("System.String", typeid(std::string), TypeKind::String);
        detail::ValueHooks<std::string>(t);
        t.write = &detail::WriteString;
        t.print = &detail::PrintString;
        t.read = &detail::ReadString;
        return t;
    }
};

template <>
struct Traits<Box> {
    static TypeInfo& Make() { return detail::Builtin("System.Object", typeid(Box), TypeKind::AnyObject); }
};

template <>
struct Traits<const TypeInfo*> {
    static TypeInfo& Make() {
        TypeInfo& t = detail::Builtin("System.Type", typeid(const TypeInfo*), TypeKind::TypeObject);
        detail::ValueHooks<const TypeInfo*>(t);
        t.write = &detail::WriteTypeObject;
        t.print = &detail::PrintTypeObject;
        t.read = &detail::ReadTypeObject;
        return t;
    }
};

namespace detail {
template <class C, class E>
TypeInfo& Sequence(std::string name, TypeKind kind) {
    TypeInfo& t = Builtin(std::move(name), typeid(C), kind);
    t.SetSealed(false);
    ValueHooks<C>(t);
    t.SetElementTypes(&DeclaredOf<E>);
    t.write = &SequenceOps<C, E>::Write;
    t.print = &SequenceOps<C, E>::Print;
    t.read = &SequenceOps<C, E>::Read;
    return t;
}
template <class C, class K, class V>
TypeInfo& Map() {
    TypeInfo& t = Builtin(GenericName("System.Collections.Generic.Dictionary`2", {DeclaredOf<K>(), DeclaredOf<V>()}),
                          typeid(C), TypeKind::Dictionary);
    t.SetSealed(false);
    ValueHooks<C>(t);
    t.SetElementTypes(nullptr, &DeclaredOf<K>, &DeclaredOf<V>);
    t.write = &DictionaryOps<C, K, V>::Write;
    t.print = &DictionaryOps<C, K, V>::Print;
    t.read = &DictionaryOps<C, K, V>::Read;
    return t;
}
template <class C, class E>
TypeInfo& HashSet() {
    return Sequence<C, E>(GenericName("System.Collections.Generic.HashSet`1", {DeclaredOf<E>()}), TypeKind::Set);
}
}  // namespace detail

template <class E, class A>
struct Traits<std::vector<E, A>> {
    static TypeInfo& Make() {
        TypeInfo& t = detail::Sequence<std::vector<E, A>, E>(Codec<E>::Declared().FullName() + "[]", TypeKind::Array);
        t.SetSealed(true);
        return t;
    }
};
template <class E>
struct Traits<List<E>> {
    static TypeInfo& Make() {
        return detail::Sequence<List<E>, E>(
            detail::GenericName("System.Collections.Generic.List`1", {detail::DeclaredOf<E>()}), TypeKind::List);
    }
};
template <class E>
struct Traits<Queue<E>> {
    static TypeInfo& Make() {
        return detail::Sequence<Queue<E>, E>(
            detail::GenericName("System.Collections.Generic.Queue`1", {detail::DeclaredOf<E>()}), TypeKind::Queue);
    }
};
template <class E>
struct Traits<Stack<E>> {
    static TypeInfo& Make() {
        return detail::Sequence<Stack<E>, E>(
            detail::GenericName("System.Collections.Generic.Stack`1", {detail::DeclaredOf<E>()}), TypeKind::Stack);
    }
};
template <class E, class C, class A>
struct Traits<std::set<E, C, A>> {
    static TypeInfo& Make() { return detail::HashSet<std::set<E, C, A>, E>(); }
};
template <class E, class H, class Q, class A>
struct Traits<std::unordered_set<E, H, Q, A>> {
    static TypeInfo& Make() { return detail::HashSet<std::unordered_set<E, H, Q, A>, E>(); }
};
template <class K, class V, class H>
struct Traits<Dictionary<K, V, H>> {
    static TypeInfo& Make() { return detail::Map<Dictionary<K, V, H>, K, V>(); }
};
template <class K, class V, class C, class A>
struct Traits<std::map<K, V, C, A>> {
    static TypeInfo& Make() { return detail::Map<std::map<K, V, C, A>, K, V>(); }
};
template <class K, class V, class H, class Q, class A>
struct Traits<std::unordered_map<K, V, H, Q, A>> {
    static TypeInfo& Make() { return detail::Map<std::unordered_map<K, V, H, Q, A>, K, V>(); }
};
template <class E>
struct Traits<std::optional<E>> {
    static TypeInfo& Make() {
        TypeInfo& t = detail::Builtin(detail::GenericName("System.Nullable`1", {detail::DeclaredOf<E>()}),
                                      typeid(std::optional<E>), TypeKind::Nullable);
        detail::ValueHooks<std::optional<E>>(t);
        t.SetElementTypes(&detail::DeclaredOf<E>);
        t.write = &detail::NullableOps<E>::Write;
        t.print = &detail::NullableOps<E>::Print;
        t.read = &detail::NullableOps<E>::Read;
        return t;
    }
};
template <class K, class V>
struct Traits<std::pair<K, V>> {
    static TypeInfo& Make() {
        TypeInfo& t = detail::Builtin(
            detail::GenericName("System.Collections.Generic.KeyValuePair`2", {detail::DeclaredOf<K>(), detail::DeclaredOf<V>()}),
            typeid(std::pair<K, V>), TypeKind::KeyValuePair);
        detail::ValueHooks<std::pair<K, V>>(t);
        t.SetElementTypes(nullptr, &detail::DeclaredOf<K>, &detail::DeclaredOf<V>);
        t.write = &detail::PairOps<K, V>::Write;
        t.print = &detail::PairOps<K, V>::Print;
        t.read = &detail::PairOps<K, V>::Read;
        return t;
    }
};

}  // namespace json

// The descriptor of T, built on first use.
template <class T>
const TypeInfo& TypeOf() {
    static const TypeInfo& info = json::Traits<std::remove_cv_t<T>>::Make();
    return info;
}

template <class T>
Box Box::From(std::shared_ptr<T> instance) {
    if (!instance) return Box();
    auto [whole, type] = json::DynamicOf(instance.get());
    return Box(std::shared_ptr<void>(instance, const_cast<void*>(whole)), type);
}

// Engine value records, described in SerializerEngineTypes.cpp: vectors, quaternions and
// colours by their fields, the others in their own layout.
struct Vector2;
struct Vector3;
struct Vector4;
struct Quaternion;
struct Color;
struct Rect;
struct Bounds;
struct LayerMask;
struct Keyframe;
class AnimationCurve;
TypeInfo& DescribeType(TypeTag<Vector2>);
TypeInfo& DescribeType(TypeTag<Vector3>);
TypeInfo& DescribeType(TypeTag<Vector4>);
TypeInfo& DescribeType(TypeTag<Quaternion>);
TypeInfo& DescribeType(TypeTag<Color>);
TypeInfo& DescribeType(TypeTag<Rect>);
TypeInfo& DescribeType(TypeTag<Bounds>);
TypeInfo& DescribeType(TypeTag<LayerMask>);
TypeInfo& DescribeType(TypeTag<Keyframe>);
TypeInfo& DescribeType(TypeTag<AnimationCurve>);

namespace json {

// ---- Converting a read value to a requested type (numbers to numbers, strings by parsing). ----

template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

struct Scalar {
    enum Kind { None, Bool, Int, Double, String, Char } kind = None;
    bool b = false;
    int64_t i = 0;
    double d = 0;
    std::string s;
    char16_t c = 0;
    bool isEnum = false;
};
Scalar ScalarOf(const Box& value);
bool ScalarToBool(const Scalar& s, bool& out);
bool ScalarToInt64(const Scalar& s, int64_t min, int64_t max, int64_t& out);
bool ScalarToUInt64(const Scalar& s, uint64_t& out);
bool ScalarToDouble(const Scalar& s, double& out);
bool ScalarToString(const Scalar& s, std::string& out);
bool ScalarToChar(const Scalar& s, char16_t& out);
// Writes the value and reads the tree back as `type` (types that share a name).
bool ConvertThroughTree(const Box& value, const std::function<bool(Reader&, const Value&)>& read);

template <class T>
bool BoxTo(const Box& value, T& out) {
    if constexpr (std::is_same_v<T, Box>) {
        out = value;
        return true;
    } else if constexpr (IsShared<T>::value) {
        if (value.IsNull()) {
            out = nullptr;
            return true;
        }
        out = value.AsShared<typename T::element_type>();
        return out != nullptr;
    } else if constexpr (IsOptional<T>::value) {
        if (value.IsNull()) {
            out.reset();
            return true;
        }
        typename T::value_type inner{};
        if (!BoxTo(value, inner)) return false;
        out = std::move(inner);
        return true;
    } else {
        if (value.IsNull()) return false;
        if (const T* p = value.As<T>()) {
            out = *p;
            return true;
        }
        if constexpr (detail::PrimitiveName<T>() != nullptr || std::is_same_v<T, std::string>) {
            Scalar s = ScalarOf(value);
            if (s.kind == Scalar::None) return false;
            if constexpr (std::is_same_v<T, bool>) {
                return ScalarToBool(s, out);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return ScalarToString(s, out);
            } else if constexpr (std::is_same_v<T, char16_t>) {
                return ScalarToChar(s, out);
            } else if constexpr (std::is_floating_point_v<T>) {
                double d;
                if (!ScalarToDouble(s, d)) return false;
                out = static_cast<T>(d);
                return true;
            } else if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
                uint64_t v;
                if (!ScalarToUInt64(s, v)) return false;
                out = static_cast<T>(v);
                return true;
            } else {
                int64_t v;
                if (!ScalarToInt64(s, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v)) return false;
                out = static_cast<T>(v);
                return true;
            }
        } else {
            if (value.Type()->FullName() != TypeOf<T>().FullName()) return false;
            return ConvertThroughTree(value, [&](Reader& r, const Value& v) { return Codec<T>::Read(r, v, out); });
        }
    }
}

// ---- Typed entry points. ----

// Writes `value` with declared type "any object" and prints it into `out`, replacing what it
// held; writing again into the same string reuses its memory.
template <class T>
void SerializeTo(std::string& out, const T& value, std::vector<std::string>* messages = nullptr) {
    if constexpr (std::is_same_v<T, Box>) {
        const TypeInfo* t = value.Type();
        SerializeInstanceTo(out, value.Get(), t, t && t->IsReference() ? value.Get() : nullptr, messages);
    } else if constexpr (IsOptional<T>::value) {
        if (value) SerializeTo(out, *value, messages);
        else out = "null";
    } else if constexpr (IsShared<T>::value) {
        if (!value) {
            out = "null";
            return;
        }
        auto [instance, runtime] = DynamicOf(value.get());
        SerializeInstanceTo(out, instance, runtime, instance, messages);
    } else {
        SerializeInstanceTo(out, &value, &TypeOf<T>(), nullptr, messages);
    }
}

// The same as a new string.
template <class T>
std::string Serialize(const T& value, std::vector<std::string>* messages = nullptr) {
    std::string out;
    SerializeTo(out, value, messages);
    return out;
}
inline std::string Serialize(const char* text, std::vector<std::string>* messages = nullptr) {
    return Serialize(std::string(text), messages);
}

// Reads text with declared type "any object": the "$type" decides what is built.
Box Deserialize(std::string_view text, std::vector<std::string>* messages = nullptr);

// Reads text with declared type T ("$type" honoured when it names T or a type derived from it).
template <class T>
T DeserializeAs(std::string_view text, std::vector<std::string>* messages = nullptr) {
    T result{};
    ReadText(text, [&](Reader& r, const Value& root) { Codec<T>::Read(r, root, result); }, messages);
    return result;
}

}  // namespace json

// ---- Member registration (declared in TypeInfo.h). ----

template <class T>
template <class M, class C>
MemberInfo TypeBuilder<T>::MakeField(std::string name, M C::*field, MemberFlags flags) {
    static_assert(std::is_base_of_v<C, T>, "a field of the type or of one of its bases");
    MemberInfo m;
    m.name = std::move(name);
    m.flags = flags;
    m.declaredType = &json::detail::DeclaredOf<M>;
    m.write = [field](json::Writer& w, const void* o, json::Value& out) {
        return json::Codec<M>::Write(w, static_cast<const T*>(o)->*field, out);
    };
    m.print = [field](json::Writer& w, const void* o) { return json::PrintAs<M>(w, static_cast<const T*>(o)->*field); };
    m.read = [field](json::Reader& r, const json::Value& in, void* o) {
        return json::Codec<M>::Read(r, in, static_cast<T*>(o)->*field);
    };
    m.get = [field](const void* o) { return Box::From(static_cast<const T*>(o)->*field); };
    m.set = [field](void* o, const Box& b) { return json::BoxTo(b, static_cast<T*>(o)->*field); };
    return m;
}

template <class T>
template <class M, class C>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, M C::*field, MemberFlags flags) {
    info_->AddMember(MakeField(std::move(name), field, flags));
    return *this;
}

template <class T>
template <class M, class C>
TypeBuilder<T>& TypeBuilder<T>::Property(std::string name, M C::*field, MemberFlags flags) {
    MemberInfo m = MakeField(std::move(name), field, flags);
    m.isProperty = true;
    info_->AddMember(std::move(m));
    return *this;
}

template <class T>
template <class G, class S>
TypeBuilder<T>& TypeBuilder<T>::Property(std::string name, G getter, S setter, MemberFlags flags) {
    using M = std::decay_t<std::invoke_result_t<G, const T&>>;
    MemberInfo m;
    m.name = std::move(name);
    m.isProperty = true;
    m.automatic = false;
    m.flags = flags;
    m.declaredType = &json::detail::DeclaredOf<M>;
    m.write = [getter](json::Writer& w, const void* o, json::Value& out) {
        M v = std::invoke(getter, *static_cast<const T*>(o));
        return json::Codec<M>::Write(w, v, out);
    };
    m.print = [getter](json::Writer& w, const void* o) {
        M v = std::invoke(getter, *static_cast<const T*>(o));
        return json::PrintAs<M>(w, v);
    };
    m.read = [getter, setter](json::Reader& r, const json::Value& in, void* o) {
        T& t = *static_cast<T*>(o);
        M v = std::invoke(getter, std::as_const(t));
        if (!json::Codec<M>::Read(r, in, v)) return false;
        std::invoke(setter, t, std::move(v));
        return true;
    };
    m.get = [getter](const void* o) { return Box::From(M(std::invoke(getter, *static_cast<const T*>(o)))); };
    m.set = [setter](void* o, const Box& b) {
        M v{};
        if (!json::BoxTo(b, v)) return false;
        std::invoke(setter, *static_cast<T*>(o), std::move(v));
        return true;
    };
    info_->AddMember(std::move(m));
    return *this;
}

}  // namespace platform
