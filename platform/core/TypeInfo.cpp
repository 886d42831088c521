/*
 * Keeps one descriptor per C++ type in a process-wide registry and answers lookups by type, name,
 * member, operation or enum value. Register hands out a mutable descriptor that the builder goes
 * on filling after the lock is released, so the mutex guards the registry's containers and not the
 * descriptors' contents. Member and operation searches start at the type itself and climb the base
 * chain, so a derived entry hides a base entry of the same name.
 */
#include "platform/core/TypeInfo.h"

#include <deque>
#include <mutex>

#include "platform/core/JsonWriter.h"

namespace platform {
namespace {

// Together with std::equal_to<> this lets byName be searched with a string_view, without building
// a std::string for each lookup.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct Registry {
    std::mutex mutex;
    std::deque<TypeInfo> infos;  // stable addresses
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::unordered_map<std::string, TypeInfo*, NameHash, std::equal_to<>> byName;
};

Registry& Reg() {
    // Never deleted, so descriptor pointers held in statics stay valid while the program shuts
    // down.
    static Registry* r = new Registry();
    return *r;
}

bool StartsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace


TypeInfo::TypeInfo(std::string fullName, std::type_index type, const TypeInfo* base)
    : fullName_(std::move(fullName)), type_(type), base_(base) {
    // The dot is part of the prefix: "PlatformX.Foo" falls through to the game library. SetLibrary
    // can replace the choice later.
    if (StartsWith(fullName_, "System.")) library_ = libraries::kCore;
    else if (StartsWith(fullName_, "Platform.")) library_ = libraries::kEngine;
    else library_ = libraries::kGame;
}

std::string TypeInfo::Name() const {
    // Generic arguments ("[[...]]") carry dots of their own; array brackets stay on the name.
    size_t bracket = fullName_.find('[');
    std::string head = fullName_.substr(0, bracket);
    auto dot = head.rfind('.');
    std::string name = dot == std::string::npos ? head : head.substr(dot + 1);
    if (bracket == std::string::npos) return name;
    // Skips the balanced generic arguments and keeps what follows: "A.List[[B.C, D]][]" becomes
    // "List[]", while "A.Foo[]" has no "[[" and becomes "Foo[]".
    size_t rest = bracket;
    if (fullName_.compare(bracket, 2, "[[") == 0) {
        int depth = 0;
        for (; rest < fullName_.size(); ++rest) {
            if (fullName_[rest] == '[') ++depth;
            else if (fullName_[rest] == ']' && --depth == 0) { ++rest; break; }
        }
    }
    return name + fullName_.substr(rest);
}

// A type counts as a subclass of itself; a null argument gives false.
bool TypeInfo::IsSubclassOf(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (t == other) return true;
    return false;
}

const Operation* TypeInfo::FindOperation(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (const Operation& op : t->operations_)
            if (op.name == name) return &op;
    return nullptr;
}

void TypeInfo::AddMember(MemberInfo member) {
    member.printedKey = ",";
    json::AppendQuoted(member.printedKey, member.name);
    member.printedKey.push_back(':');
    // Properties go in at the boundary, fields at the end: with property a and field x present,
    // adding property b gives a, b, x and moves the boundary to 2. Either path can relocate
    // elements, so pointers from FindMember do not survive a later AddMember.
    if (member.isProperty) {
        members_.insert(members_.begin() + static_cast<std::ptrdiff_t>(fieldsStart_), std::move(member));
        ++fieldsStart_;
    } else {
        members_.push_back(std::move(member));
    }
}

const MemberInfo* TypeInfo::FindMember(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (const MemberInfo& m : t->members_)
            if (m.name == name) return &m;
    return nullptr;
}

const EnumMember* TypeInfo::FindEnumMember(std::string_view name) const {
    for (const EnumMember& m : enumMembers_)
        if (m.name == name) return &m;
    return nullptr;
}

// When several names share a value, the first one declared is returned.
const EnumMember* TypeInfo::FindEnumValue(int64_t value) const {
    for (const EnumMember& m : enumMembers_)
        if (m.value == value) return &m;
    return nullptr;
}

void* TypeInfo::CastTo(void* instance, const TypeInfo& target) const {
    const TypeInfo* t = this;
    void* p = instance;
    // The pointer must match t at each step, so the test comes before the upcast. A step without
    // an upcast hook leaves the address unchanged.
    while (t) {
        if (t == &target) return p;
        if (t->upcastToBase) p = t->upcastToBase(p);
        t = t->base_;
    }
    return nullptr;
}

TypeInfo& TypeRegistry::Register(std::string fullName, std::type_index type, const TypeInfo* base) {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    // Registering a type again returns the existing descriptor under its first name; only a
    // non-null base is taken over.
    if (auto it = r.byType.find(type); it != r.byType.end()) {
        if (base) it->second->SetBase(base);
        return *it->second;
    }
    TypeInfo& info = r.infos.emplace_back(fullName, type, base);
    r.byType.emplace(type, &info);
    // emplace leaves an existing entry alone, which is why a shared name keeps finding the first
    // type registered.
    r.byName.emplace(std::move(fullName), &info);
    return info;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindByName(std::string_view fullName) {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(fullName);
    return it == r.byName.end() ? nullptr : it->second;
}

}  // namespace platform
