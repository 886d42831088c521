/*
 * Wraps standard containers in another naming style and adds checks for empty containers and
 * missing or repeated keys. List, Queue and Stack inherit publicly, so the standard members work
 * on them too. Dictionary is built from two parts: a vector that holds the entries in order and a
 * hash index from key to position in it. Lookups go through the index and enumeration through the
 * vector, so each change has to keep both in step.
 */
#pragma once
// The engine language's collection classes where their behaviour matters to stored text:
// List<T> (a growable list, a reference type unlike T[] = std::vector<T>), Dictionary<K,V>
// (enumerates in insertion order), Queue<T> and Stack<T> (enumerated bottom first).
#include <cstddef>
#include <deque>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Exception.h"

namespace platform {

template <class T>
class List : public std::vector<T> {
public:
    using std::vector<T>::vector;
    int Count() const { return static_cast<int>(this->size()); }
    void Add(T value) { this->push_back(std::move(value)); }
};

template <class T>
class Queue : public std::deque<T> {
public:
    using std::deque<T>::deque;
    int Count() const { return static_cast<int>(this->size()); }
    void Enqueue(T value) { this->push_back(std::move(value)); }
    // The value is moved out first, because pop_front destroys the front element.
    T Dequeue() {
        if (this->empty()) throw InvalidOperationException("Queue empty.");
        T v = std::move(this->front());
        this->pop_front();
        return v;
    }
    // The reference lasts until this element is removed; enqueuing more does not disturb it, as a
    // deque keeps its elements in place when growing at the ends.
    const T& Peek() const {
        if (this->empty()) throw InvalidOperationException("Queue empty.");
        return this->front();
    }
};

template <class T>
class Stack : public std::vector<T> {
public:
    using std::vector<T>::vector;
    int Count() const { return static_cast<int>(this->size()); }
    void Push(T value) { this->push_back(std::move(value)); }
    T Pop() {
        if (this->empty()) throw InvalidOperationException("Stack empty.");
        T v = std::move(this->back());
        this->pop_back();
        return v;
    }
    // Unlike in Queue, a later Push can also end this reference, since the vector may reallocate.
    const T& Peek() const {
        if (this->empty()) throw InvalidOperationException("Stack empty.");
        return this->back();
    }
};

// Keeps entries in the order they were first added; removal keeps the order of the rest.
template <class K, class V, class Hash = std::hash<K>>
class Dictionary {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    Dictionary() = default;
    // A repeated key keeps its first position and takes the last value: {a,1}, {b,2}, {a,3} gives
    // a=3, b=2.
    Dictionary(std::initializer_list<value_type> entries) {
        for (const value_type& e : entries) (*this)[e.first] = e.second;
    }

    int Count() const { return static_cast<int>(entries_.size()); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Entries are open to change here, but only the value may be altered: a changed key would no
    // longer match index_.
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    bool ContainsKey(const K& key) const { return index_.count(key) != 0; }
    // The pointer goes straight into entries_. Adding a key may reallocate the vector and Remove
    // shifts it, so don't keep the pointer across either.
    V* Find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    // Leaves `value` untouched when the key is missing.
    bool TryGetValue(const K& key, V& value) const {
        const V* v = Find(key);
        if (v) value = *v;
        return v != nullptr;
    }
    // Adds or replaces.
    V& operator[](const K& key) {
        // The current size is the position a new entry will get, so the index is filled in before
        // the entry is appended. For a known key try_emplace changes nothing. Reading a missing
        // key this way therefore adds it with a default value; use Find or at to avoid that.
        auto [it, added] = index_.try_emplace(key, entries_.size());
        if (added) entries_.emplace_back(key, V());
        return entries_[it->second].second;
    }
    const V& at(const K& key) const {
        const V* v = Find(key);
        if (!v) throw KeyNotFoundException("The given key was not present in the dictionary.");
        return *v;
    }
    // Fails when the key is there already.
    void Add(const K& key, V value) {
        if (ContainsKey(key)) throw ArgumentException("An item with the same key has already been added.");
        (*this)[key] = std::move(value);
    }
    bool Remove(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        // Copied out because erasing the index entry ends the iterator.
        size_t at = it->second;
        index_.erase(it);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        // Entries after the gap moved down by one, so their positions must follow: removing b from
        // a, b, c changes c from 2 to 1. This visits the whole index, so the cost grows with the
        // number of entries.
        for (auto& [k, i] : index_)
            if (i > at) --i;
        return true;
    }
    void Clear() {
        entries_.clear();
        index_.clear();
    }

    // Order counts: the same pairs added in a different order compare unequal.
    friend bool operator==(const Dictionary& a, const Dictionary& b) { return a.entries_ == b.entries_; }

private:
    std::vector<value_type> entries_;
    std::unordered_map<K, size_t, Hash> index_;
};

}  // namespace platform
