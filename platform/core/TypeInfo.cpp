#include "platform/core/TypeInfo.h"

#include <deque>
#include <mutex>

#include "platform/scene/Object.h"

namespace platform {
namespace {

struct Registry {
    std::mutex mutex;
    std::deque<TypeInfo> infos;  // stable addresses
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::unordered_map<std::string, TypeInfo*> byName;
};

Registry& Reg() {
    static Registry* r = new Registry();
    return *r;
}

}  // namespace

std::string TypeInfo::Name() const {
    auto dot = fullName_.rfind('.');
    return dot == std::string::npos ? fullName_ : fullName_.substr(dot + 1);
}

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

TypeInfo& TypeRegistry::Register(std::string fullName, std::type_index type, const TypeInfo* base) {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    if (auto it = r.byType.find(type); it != r.byType.end()) {
        if (base) it->second->SetBase(base);
        return *it->second;
    }
    TypeInfo& info = r.infos.emplace_back(fullName, type, base);
    r.byType.emplace(type, &info);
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
    auto it = r.byName.find(std::string(fullName));
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::OfObject(const Object& object) { return Find(typeid(object)); }

}  // namespace platform
