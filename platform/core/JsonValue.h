#pragma once
// The JSON value tree: null, boolean, 64-bit integer, double, string, object (keys in insertion
// order) and array. A Document owns every string, array and object of its tree in one arena, so
// a value is a 16-byte handle, copying one is shallow, and a whole tree is freed at once (no
// recursion, whatever the depth). Values are valid as long as their document lives.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::json {

enum class Kind : uint8_t { Null, Bool, Int, Double, String, Object, Array };

const char* KindName(Kind kind);

struct Member;

class Value {
public:
    constexpr Value() : u_{}, n_(0), kind_(Kind::Null) {}

    static Value Bool(bool b) { Value v(Kind::Bool); v.u_.b = b; return v; }
    static Value Int(int64_t i) { Value v(Kind::Int); v.u_.i = i; return v; }
    static Value Double(double d) { Value v(Kind::Double); v.u_.d = d; return v; }
    // Refers to the characters; they must outlive every use (document-owned or static text).
    static Value StringRef(std::string_view s) {
        Value v(Kind::String);
        v.u_.s = s.data();
        v.n_ = static_cast<uint32_t>(s.size());
        return v;
    }

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsInt() const { return kind_ == Kind::Int; }
    bool IsDouble() const { return kind_ == Kind::Double; }
    bool IsNumber() const { return kind_ == Kind::Int || kind_ == Kind::Double; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsObject() const { return kind_ == Kind::Object; }
    bool IsArray() const { return kind_ == Kind::Array; }

    bool AsBool() const { return u_.b; }
    int64_t AsInt() const { return u_.i; }
    // Integers convert.
    double AsDouble() const { return kind_ == Kind::Int ? static_cast<double>(u_.i) : u_.d; }
    std::string_view AsString() const { return {u_.s, n_}; }

    // Elements of an array, members of an object, 0 otherwise.
    uint32_t Size() const { return (kind_ == Kind::Array || kind_ == Kind::Object) ? n_ : 0; }
    std::span<const Value> Items() const {
        return kind_ == Kind::Array ? std::span<const Value>(u_.a, n_) : std::span<const Value>();
    }
    std::span<Value> Items() { return kind_ == Kind::Array ? std::span<Value>(u_.a, n_) : std::span<Value>(); }
    std::span<const Member> Members() const;
    std::span<Member> Members();
    // The value under the key of an object; null pointer when absent or not an object.
    const Value* Find(std::string_view key) const;
    Value* Find(std::string_view key);

private:
    friend class Document;
    friend class Parser;
    explicit Value(Kind k) : u_{}, n_(0), kind_(k) {}

    union U {
        bool b;
        int64_t i;
        double d;
        const char* s;
        Value* a;
        Member* o;
    } u_;
    uint32_t n_;
    Kind kind_;
};
static_assert(sizeof(Value) == 16);

struct Member {
    const char* key;
    uint32_t keySize;
    Value value;
    std::string_view Key() const { return {key, keySize}; }
};

inline std::span<const Member> Value::Members() const {
    return kind_ == Kind::Object ? std::span<const Member>(u_.o, n_) : std::span<const Member>();
}
inline std::span<Member> Value::Members() {
    return kind_ == Kind::Object ? std::span<Member>(u_.o, n_) : std::span<Member>();
}

// Bump allocator; memory goes back only with the arena. Reset() keeps the memory for the next
// tree, so filling the arena again touches no fresh pages.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    Arena(Arena&& other) noexcept { *this = std::move(other); }
    Arena& operator=(Arena&& other) noexcept {
        blocks_ = std::move(other.blocks_);
        current_ = other.current_;
        used_ = other.used_;
        capacity_ = other.capacity_;
        nextSize_ = other.nextSize_;
        held_ = other.held_;
        other.blocks_.clear();
        other.current_ = nullptr;
        other.used_ = other.capacity_ = other.held_ = 0;
        return *this;
    }

    void* Allocate(size_t bytes, size_t align = alignof(std::max_align_t)) {
        size_t at = (used_ + align - 1) & ~(align - 1);
        if (at + bytes > capacity_) return Grow(bytes, align);
        used_ = at + bytes;
        return current_ + at;
    }

    // Forgets everything allocated. The memory stays, as one block as large as all of it was.
    void Reset();
    // Bytes of memory the arena holds.
    size_t Held() const { return held_; }

private:
    void* Grow(size_t bytes, size_t align);
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* current_ = nullptr;
    size_t used_ = 0;
    size_t capacity_ = 0;
    size_t nextSize_ = 16 * 1024;
    size_t held_ = 0;
};

class Document {
public:
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    Document(Document&&) noexcept = default;
    Document& operator=(Document&&) noexcept = default;

    Value& Root() { return root_; }
    const Value& Root() const { return root_; }

    // Empties the document for another tree, keeping its memory; values of the old tree are gone.
    void Clear() {
        arena_.Reset();
        root_ = Value();
        maxDepth_ = 0;
    }

    // Copies the characters into the document.
    std::string_view CopyString(std::string_view s);
    Value String(std::string_view s) { return Value::StringRef(CopyString(s)); }

    // Containers with room for `capacity` entries before they move; Add and Append grow them.
    Value Array(uint32_t capacity = 0);
    Value Object(uint32_t capacity = 0);
    Value& Append(Value& array, Value element);
    // Copies the key into the document.
    Value& Add(Value& object, std::string_view key, Value value);
    // The key must outlive the document (static text, type descriptors).
    Value& AddRef(Value& object, std::string_view key, Value value);
    // Removes the last member of an object or element of an array.
    void PopBack(Value& container);

    // Deepest nesting of containers seen by the parser (0 for a scalar).
    uint32_t MaxDepth() const { return maxDepth_; }

    Arena& arena() { return arena_; }

private:
    friend class Parser;
    template <class T>
    T* AllocateBlock(uint32_t capacity);
    template <class T>
    static uint32_t& CapacityOf(T* items);
    template <class T>
    T* GrowBlock(T* items, uint32_t size, uint32_t minimum);

    Arena arena_;
    Value root_;
    uint32_t maxDepth_ = 0;
};

}  // namespace platform::json
