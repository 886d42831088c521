#pragma once
// Type descriptors stand in for run-time reflection: every type that is stored, loaded from data,
// created by name or called by operation name registers its full name, base, members and operations.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

class Object;

// A named operation with no arguments, called by name (delayed calls, messages, animation events).
struct Operation {
    std::string name;
    // Receives the target as the engine's root object type; the registration casts it back.
    std::function<void(Object*)> invoke;
};

class TypeInfo {
public:
    TypeInfo(std::string fullName, std::type_index type, const TypeInfo* base)
        : fullName_(std::move(fullName)), type_(type), base_(base) {}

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

    // Creates a default instance of an Object-derived type (null for types without a factory).
    std::function<std::shared_ptr<Object>()> createObject;

private:
    std::string fullName_;
    std::type_index type_;
    const TypeInfo* base_;
    std::vector<Operation> operations_;
};

class TypeRegistry {
public:
    static TypeInfo& Register(std::string fullName, std::type_index type, const TypeInfo* base);
    static const TypeInfo* Find(std::type_index type);
    static const TypeInfo* FindByName(std::string_view fullName);
    // The descriptor of an object's dynamic type, or of its nearest registered base type.
    static const TypeInfo* OfObject(const Object& object);
};

// Registration helper: TypeBuilder<T>("Game.Foo").Base<Bar>().Op("DoIt", &T::DoIt);
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(std::string fullName, const TypeInfo* base = nullptr)
        : info_(&TypeRegistry::Register(std::move(fullName), typeid(T), base)) {}

    template <class B>
    TypeBuilder& Base() {
        info_->SetBase(TypeRegistry::Find(typeid(B)));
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

private:
    TypeInfo* info_;
};

}  // namespace platform
