#pragma once
// A table that keeps its entries in insertion order and finds them by a string key without
// building a string (camera parameters are read by name several times a frame).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Exception.h"

template <class V>
class OrderedTable {
public:
    using Entry = std::pair<std::string, V>;

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    const Entry& front() const { return entries_.front(); }
    Entry& front() { return entries_.front(); }

    bool Contains(std::string_view key) const { return index_.find(key) != index_.end(); }
    V* Find(std::string_view key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const V* Find(std::string_view key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    // The value of a key that must be there.
    V& At(std::string_view key) {
        V* v = Find(key);
        if (!v) throw platform::KeyNotFoundException("The given key '" + std::string(key) + "' was not present in the dictionary.");
        return *v;
    }
    const V& At(std::string_view key) const { return const_cast<OrderedTable*>(this)->At(key); }
    // Adds a new key; an existing one fails as a duplicate.
    V& Add(std::string_view key, V value) {
        if (Contains(key)) throw platform::ArgumentException("An item with the same key has already been added. Key: " + std::string(key));
        return Set(key, std::move(value));
    }
    // Adds or replaces, keeping the key's first position.
    V& Set(std::string_view key, V value) {
        if (V* v = Find(key)) {
            *v = std::move(value);
            return *v;
        }
        index_.emplace(std::string(key), entries_.size());
        entries_.emplace_back(std::string(key), std::move(value));
        return entries_.back().second;
    }
    bool Remove(std::string_view key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        size_t at = it->second;
        index_.erase(it);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        for (auto& [k, i] : index_)
            if (i > at) --i;
        return true;
    }
    void Clear() {
        entries_.clear();
        index_.clear();
    }
    void Reserve(size_t n) {
        entries_.reserve(n);
        index_.reserve(n);
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;
};
