#pragma once
// Type descriptors stand in for run-time reflection: every type that is stored, loaded from data,
// created by name or called by operation name registers its full name, base, members and operations.
//
// Describing a data type for the typed JSON text: give it a DescribeType function that ADL finds
// (a hidden friend, or a free function beside an enumeration) and that returns its descriptor:
//
//   struct Dialog {
//       std::string DialogName;
//       std::vector<std::shared_ptr<DialogReplica>> Replics;
//       friend platform::TypeInfo& DescribeType(platform::TypeTag<Dialog>) {
//           return platform::TypeBuilder<Dialog>("Game.DialogSystem.Dialog")
//               .Field("DialogName", &Dialog::DialogName)
//               .Field("Replics", &Dialog::Replics)
//               .Info();
//       }
//   };
//
// Field/Property need platform/core/Serializer.h, which knows how each member type is written.
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

class Object;
class TypeInfo;
class Box;

namespace json {
class Value;
class Writer;
class Reader;
template <class M, class Enable = void>
struct Codec;
}  // namespace json

// Library identities written after a type name when it is a type argument; fixed once, because
// stored text must keep reading back.
namespace libraries {
inline constexpr const char* kCore = "System.Private.CoreLib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=7cec85d7bea7798e";
inline constexpr const char* kEngine = "Platform, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr const char* kGame = "Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
}  // namespace libraries

// A named operation with no arguments, called by name (delayed calls, messages, animation events).
struct Operation {
    std::string name;
    // Receives the target as the root object type; the registration casts it back.
    std::function<void(Object*)> invoke;
};

// What a type is, as far as the typed JSON text cares.
enum class TypeKind : uint8_t {
    Class,        // a reference type written by its members
    Struct,       // a value type written by its members
    Primitive,    // bool, integers, floats, char
    String,
    Enum,
    Array,        // T[]: a fixed sequence, never tracked by reference
    List,
    Dictionary,
    Set,
    Queue,
    Stack,
    Nullable,
    KeyValuePair,
    AnyObject,    // "object": holds a value of any type
    TypeObject,   // a type itself, written by its full name
};

enum class MemberFlags : uint8_t {
    None = 0,
    Private = 1,         // a private field: written only with SerializeField
    SerializeField = 2,  // the designer's serialize marker
    NonSerialized = 4,
};
constexpr MemberFlags operator|(MemberFlags a, MemberFlags b) {
    return static_cast<MemberFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasFlag(MemberFlags set, MemberFlags f) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(f)) != 0;
}

// A field or property of a described type, reached through a pointer to an instance of the
// type that declares it.
struct MemberInfo {
    std::string name;
    bool isProperty = false;
    bool automatic = true;  // a property backed by a plain field
    MemberFlags flags = MemberFlags::None;
    const TypeInfo* (*declaredType)() = nullptr;  // resolved on use, so types may refer to each other

    std::function<bool(json::Writer&, const void* instance, json::Value& out)> write;
    // The same printed as text as it goes (see Writer::Print).
    std::function<bool(json::Writer&, const void* instance)> print;
    std::function<bool(json::Reader&, const json::Value& in, void* instance)> read;
    std::function<Box(const void* instance)> get;
    std::function<bool(void* instance, const Box& value)> set;

    const TypeInfo& DeclaredType() const { return *declaredType(); }
    // Written to and read from the text: automatic properties and public fields, or anything
    // carrying the serialize marker; never a non-serialized field.
    bool Serialized() const {
        if (HasFlag(flags, MemberFlags::NonSerialized)) return false;
        if (HasFlag(flags, MemberFlags::SerializeField)) return true;
        return isProperty ? automatic : !HasFlag(flags, MemberFlags::Private);
    }
    // The key as printed, after a comma: ,"name":
    std::string printedKey;
    // The values a number may take when read from data (scene and template files); others are
    // refused with a message and the member keeps its value.
    double rangeMin = -std::numeric_limits<double>::infinity();
    double rangeMax = std::numeric_limits<double>::infinity();
    bool HasRange() const { return rangeMin > -std::numeric_limits<double>::infinity() || rangeMax < std::numeric_limits<double>::infinity(); }
};

struct EnumMember {
    std::string name;
    int64_t value;
};

class TypeInfo {
public:
    TypeInfo(std::string fullName, std::type_index type, const TypeInfo* base);

    const std::string& FullName() const { return fullName_; }
    // Last dot-separated part of the full name (nested types keep their "+" path).
    std::string Name() const;
    std::type_index Type() const { return type_; }
    const TypeInfo* Base() const { return base_; }
    void SetBase(const TypeInfo* base) { base_ = base; }
    bool IsSubclassOf(const TypeInfo* other) const;

    // Searches this type, then its bases.
    const Operation* FindOperation(std::string_view name) const;
    void AddOperation(Operation op) { operations_.push_back(std::move(op)); }
    const std::vector<Operation>& Operations() const { return operations_; }

    // Scene components built from data: a new default instance and a copy of one (null for types
    // that cannot be made by name). The engine owns what they return.
    Object* (*newObject)() = nullptr;
    Object* (*copyObject)(const Object& source) = nullptr;

    // ---- Serialization ----
    TypeKind Kind() const { return kind_; }
    void SetKind(TypeKind kind) { kind_ = kind; }
    bool IsSealed() const { return sealed_; }
    void SetSealed(bool sealed) { sealed_ = sealed; }
    // Instances have identity and are tracked by reference ("$id"/"$ref"): classes and
    // collections, but not strings and arrays.
    bool IsReference() const {
        switch (kind_) {
        case TypeKind::Class:
        case TypeKind::List:
        case TypeKind::Dictionary:
        case TypeKind::Set:
        case TypeKind::Queue:
        case TypeKind::Stack:
        case TypeKind::TypeObject: return true;
        default: return false;
        }
    }
    // A declared type of this kind can hold values of other types (which then carry "$type").
    bool AdmitsDerived() const {
        if (kind_ == TypeKind::AnyObject) return true;
        return IsReference() && kind_ != TypeKind::TypeObject && !sealed_;
    }
    bool IsScalar() const {
        return kind_ == TypeKind::Primitive || kind_ == TypeKind::String || kind_ == TypeKind::Enum ||
               kind_ == TypeKind::TypeObject;
    }

    // Library identity, and the name written when the type is a type argument.
    const std::string& Library() const { return library_; }
    void SetLibrary(std::string library) { library_ = std::move(library); }
    std::string QualifiedName() const { return fullName_ + ", " + library_; }

    // Members declared by this type itself, properties before fields, each in declared order.
    const std::vector<MemberInfo>& Members() const { return members_; }
    void AddMember(MemberInfo member);
    MemberInfo* LastMember() { return members_.empty() ? nullptr : &members_.back(); }
    const MemberInfo* FindMember(std::string_view name) const;  // this type, then its bases

    // Enumerations.
    const std::vector<EnumMember>& EnumMembers() const { return enumMembers_; }
    void AddEnumMember(std::string name, int64_t value) { enumMembers_.push_back({std::move(name), value}); }
    bool IsFlags() const { return flags_; }
    void SetFlags(bool flags) { flags_ = flags; }
    const EnumMember* FindEnumMember(std::string_view name) const;
    const EnumMember* FindEnumValue(int64_t value) const;

    // Element type of arrays, lists, sets, queues, stacks and nullables; key and value types of
    // dictionaries and key-value pairs.
    const TypeInfo* ElementType() const { return element_ ? element_() : nullptr; }
    const TypeInfo* KeyType() const { return key_ ? key_() : nullptr; }
    const TypeInfo* ValueType() const { return value_ ? value_() : nullptr; }
    void SetElementTypes(const TypeInfo* (*element)(), const TypeInfo* (*key)() = nullptr,
                         const TypeInfo* (*value)() = nullptr) {
        element_ = element;
        key_ = key;
        value_ = value;
    }

    // Hooks. The serializer writes and reads through them; a type without `write` is left out
    // of the text, one without `create` cannot be built from text by name.
    using CreateFn = std::shared_ptr<void> (*)();
    using WriteFn = bool (*)(json::Writer&, const TypeInfo& self, const void* instance, json::Value& out);
    // Prints the same text as `write` straight into the writer's text.
    using PrintFn = bool (*)(json::Writer&, const TypeInfo& self, const void* instance);
    using ReadFn = bool (*)(json::Reader&, const TypeInfo& self, const json::Value& in, void* instance);
    using UpcastFn = void* (*)(void* instance);   // to the base type's part of the instance
    using AssignFn = void (*)(void* to, const void* from);
    using ResetFn = void (*)(void* instance);       // back to the default value

    CreateFn create = nullptr;
    WriteFn write = nullptr;
    // Optional: without it a type with `write` is printed through a value of its own.
    PrintFn print = nullptr;
    ReadFn read = nullptr;
    UpcastFn upcastToBase = nullptr;
    AssignFn assign = nullptr;
    ResetFn reset = nullptr;
    // Enumerations keep their value in an integer of this many bytes.
    uint8_t enumSize = 4;
    bool enumSigned = true;

    // Views an instance of this type as an instance of `target` (this type or a base); null when
    // `target` is neither.
    void* CastTo(void* instance, const TypeInfo& target) const;

private:
    std::string fullName_;
    std::type_index type_;
    const TypeInfo* base_;
    std::vector<Operation> operations_;

    TypeKind kind_ = TypeKind::Class;
    bool sealed_ = false;
    bool flags_ = false;
    std::string library_;
    std::vector<MemberInfo> members_;
    size_t fieldsStart_ = 0;  // members_[0, fieldsStart_) are properties
    std::vector<EnumMember> enumMembers_;
    const TypeInfo* (*element_)() = nullptr;
    const TypeInfo* (*key_)() = nullptr;
    const TypeInfo* (*value_)() = nullptr;
};

class TypeRegistry {
public:
    static TypeInfo& Register(std::string fullName, std::type_index type, const TypeInfo* base);
    static const TypeInfo* Find(std::type_index type);
    // Several C++ types may share one name (a C# array held as std::vector<T> or as
    // std::vector<std::shared_ptr<T>>); the name finds the first one registered.
    static const TypeInfo* FindByName(std::string_view fullName);
    // The descriptor of an object's dynamic type, or of its nearest registered base type.
    static const TypeInfo* OfObject(const Object& object);
};

// Tag for the DescribeType hook.
template <class T>
struct TypeTag {};

template <class T>
concept Described = requires { { DescribeType(TypeTag<T>{}) } -> std::same_as<TypeInfo&>; };

// The descriptor of a type with a DescribeType hook (run once), or the one registered for it.
template <class T>
const TypeInfo* DescribedType() {
    if constexpr (Described<T>) {
        static TypeInfo* info = &DescribeType(TypeTag<T>{});
        return info;
    } else {
        return TypeRegistry::Find(typeid(T));
    }
}

// Registration helper: TypeBuilder<T>("Game.Foo").Base<Bar>().Op("DoIt", &T::DoIt);
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(std::string fullName, const TypeInfo* base = nullptr)
        : info_(&TypeRegistry::Register(std::move(fullName), typeid(T), base)) {
        if constexpr (std::is_enum_v<T>) {
            info_->SetKind(TypeKind::Enum);
            info_->enumSize = sizeof(T);
            info_->enumSigned = std::is_signed_v<std::underlying_type_t<T>>;
        }
        // Scene objects come from the engine, never from text.
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T> && !std::is_base_of_v<Object, T>) {
            info_->create = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
            if constexpr (std::is_copy_assignable_v<T>)
                info_->reset = [](void* p) { *static_cast<T*>(p) = T(); };
        }
        if constexpr (std::is_copy_assignable_v<T>)
            info_->assign = [](void* to, const void* from) { *static_cast<T*>(to) = *static_cast<const T*>(from); };
        if constexpr (std::is_base_of_v<Object, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            info_->newObject = []() -> Object* {
                T* made = new T();
                // Behaviours learn which frame messages their type defines.
                if constexpr (requires { T::template NoteMessagesOf<T>(made); }) T::template NoteMessagesOf<T>(made);
                return made;
            };
            if constexpr (std::is_copy_constructible_v<T>)
                info_->copyObject = [](const Object& o) -> Object* { return new T(static_cast<const T&>(o)); };
        }
    }

    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_->SetBase(DescribedType<B>());
        info_->upcastToBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        return *this;
    }
    template <class M>
    TypeBuilder& Op(std::string name, M method) {
        info_->AddOperation(Operation{std::move(name), [method](Object* o) {
                                          if (auto* t = dynamic_cast<T*>(o)) (t->*method)();
                                      }});
        return *this;
    }
    TypeInfo& Info() { return *info_; }
    // The range of the member described last, for numbers read from data (see MemberInfo).
    TypeBuilder& Range(double min, double max) {
        if (MemberInfo* m = info_->LastMember()) {
            m->rangeMin = min;
            m->rangeMax = max;
        }
        return *this;
    }

    // A value type (C# struct): never tracked by reference, never annotated when declared.
    TypeBuilder& Struct() {
        info_->SetKind(TypeKind::Struct);
        return *this;
    }
    TypeBuilder& Sealed() {
        info_->SetSealed(true);
        return *this;
    }
    TypeBuilder& Library(std::string library) {
        info_->SetLibrary(std::move(library));
        return *this;
    }

    // A field; public unless flagged Private.
    template <class M, class C>
    TypeBuilder& Field(std::string name, M C::*field, MemberFlags flags = MemberFlags::None);
    // An automatic property (backed by a field of its own).
    template <class M, class C>
    TypeBuilder& Property(std::string name, M C::*field, MemberFlags flags = MemberFlags::None);
    // A property with code behind it: written only with the serialize marker.
    template <class G, class S>
    TypeBuilder& Property(std::string name, G getter, S setter, MemberFlags flags = MemberFlags::None);

    // Enumerations: members in declared order; Flags() marks a set of bit flags.
    TypeBuilder& Value(std::string name, T value) {
        static_assert(std::is_enum_v<T>);
        info_->AddEnumMember(std::move(name), static_cast<int64_t>(value));
        return *this;
    }
    TypeBuilder& Flags() {
        info_->SetFlags(true);
        return *this;
    }

private:
    template <class M, class C>
    static MemberInfo MakeField(std::string name, M C::*field, MemberFlags flags);

    TypeInfo* info_;
};

}  // namespace platform
