/*
 * Builds JSON arrays and objects inside a document's arena and looks up members by key. Append and
 * AddRef pass through GrowBlock, which moves a full container to a larger block; the arena in turn
 * calls Grow when its current block runs out. Nothing is freed piecemeal: outgrown blocks stay
 * until Reset, after which no earlier value may be used.
 */
#include "platform/core/JsonValue.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::json {

namespace {
// A container block keeps its capacity in front of its entries.
constexpr size_t kHeader = 16;
}  // namespace

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Null: return "Null";
    case Kind::Bool: return "Boolean";
    case Kind::Int: return "Int64";
    case Kind::Double: return "Double";
    case Kind::String: return "String";
    case Kind::Object: return "Object";
    case Kind::Array: return "Array";
    }
    return "Unknown";
}

// Linear search, so with duplicate keys the earliest added wins. Members() is empty for other
// kinds, which gives null.
const Value* Value::Find(std::string_view key) const {
    for (const Member& m : Members())
        if (m.Key() == key) return &m.value;
    return nullptr;
}

Value* Value::Find(std::string_view key) {
    for (Member& m : Members())
        if (m.Key() == key) return &m.value;
    return nullptr;
}

void* Arena::Grow(size_t bytes, size_t align) {
    // The extra align bytes pay for moving the start up to an aligned address.
    size_t size = std::max(nextSize_, bytes + align);
    nextSize_ = std::min<size_t>(nextSize_ * 2, 256u << 10);
    blocks_.emplace_back(new char[size]);
    held_ += size;
    current_ = blocks_.back().get();
    capacity_ = size;
    // An address ending in hex 8 with align 16 gives at = 8.
    size_t at = (reinterpret_cast<uintptr_t>(current_) + align - 1) / align * align -
                reinterpret_cast<uintptr_t>(current_);
    used_ = at + bytes;
    return current_ + at;
}

void Arena::Reset() {
    if (blocks_.size() > 1) {
        // One block of the whole size, so a tree as large as the last fits without growing.
        size_t total = held_;
        // Freed before the new allocation, so both sets are never held together; 16 KiB and 32 KiB
        // blocks become one of 48 KiB.
        blocks_.clear();
        blocks_.emplace_back(new char[total]);
        held_ = total;
    }
    current_ = blocks_.empty() ? nullptr : blocks_.back().get();
    capacity_ = blocks_.empty() ? 0 : held_;
    used_ = 0;
}

std::string_view Document::CopyString(std::string_view s) {
    if (s.empty()) return {};
    char* p = static_cast<char*>(arena_.Allocate(s.size(), 1));
    std::memcpy(p, s.data(), s.size());
    return {p, s.size()};
}

template <class T>
T* Document::AllocateBlock(uint32_t capacity) {
    // Null stands for capacity 0, which GrowBlock relies on.
    if (capacity == 0) return nullptr;
    char* raw = static_cast<char*>(arena_.Allocate(kHeader + sizeof(T) * size_t(capacity), 16));
    *reinterpret_cast<uint32_t*>(raw) = capacity;
    return reinterpret_cast<T*>(raw + kHeader);
}

template <class T>
uint32_t& Document::CapacityOf(T* items) {
    return *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(items) - kHeader);
}

template <class T>
T* Document::GrowBlock(T* items, uint32_t size, uint32_t minimum) {
    uint32_t capacity = items ? CapacityOf(items) : 0;
    if (minimum <= capacity) return items;
    // Doubling from 4 (0, 4, 8, 16) keeps repeated appends cheap.
    uint32_t next = std::max<uint32_t>(minimum, capacity < 4 ? 4 : capacity * 2);
    T* moved = AllocateBlock<T>(next);
    // The old entries stay behind, so references into them no longer reach the container.
    if (size) std::memcpy(static_cast<void*>(moved), items, sizeof(T) * size);
    return moved;
}

Value Document::Array(uint32_t capacity) {
    Value v(Kind::Array);
    v.u_.a = AllocateBlock<Value>(capacity);
    return v;
}

Value Document::Object(uint32_t capacity) {
    Value v(Kind::Object);
    v.u_.o = AllocateBlock<Member>(capacity);
    return v;
}

// The returned reference serves until the next growth. The caller must pass an array, as the kind
// is not checked.
Value& Document::Append(Value& array, Value element) {
    array.u_.a = GrowBlock(array.u_.a, array.n_, array.n_ + 1);
    Value* slot = new (&array.u_.a[array.n_++]) Value(element);
    return *slot;
}

Value& Document::Add(Value& object, std::string_view key, Value value) {
    return AddRef(object, CopyString(key), value);
}

Value& Document::AddRef(Value& object, std::string_view key, Value value) {
    object.u_.o = GrowBlock(object.u_.o, object.n_, object.n_ + 1);
    Member* m = new (&object.u_.o[object.n_++]) Member{key.data(), static_cast<uint32_t>(key.size()), value};
    return m->value;
}

// Only the count drops, and the next append reuses the slot. The kind check matters because a
// string keeps its length in n_.
void Document::PopBack(Value& container) {
    if ((container.kind_ == Kind::Array || container.kind_ == Kind::Object) && container.n_ > 0) --container.n_;
}

}  // namespace platform::json
