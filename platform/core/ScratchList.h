#pragma once
// A list lent for the length of one call, for results built and dropped within it (members still
// alive, people in range, hits along a ray). Lists are kept in a per-type spare stack: a call made
// while another holds one (a handler that queries again) borrows the next, so nothing is shared,
// and once a depth has been used its list keeps its storage and building it again takes no heap.
#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

template <class T>
class ScratchList {
public:
    ScratchList() : list_(Take()) {}
    ~ScratchList() {
        list_->clear();
        Spare().emplace_back(list_);
    }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;

    // Makes `lists` lists ahead (for calls nested that deep), each with room for `room` items, so
    // that the first borrowings in play take no heap memory; lists already made keep their room.
    static void Keep(std::size_t lists, std::size_t room) {
        auto& spare = Spare();
        while (Made() < lists) {
            spare.emplace_back(new std::vector<T>());
            ++Made();
        }
        spare.reserve(Made());
        for (auto& list : spare)
            if (list->capacity() < room) list->reserve(room);
    }

    std::vector<T>& operator*() const { return *list_; }
    std::vector<T>* operator->() const { return list_; }
    auto begin() const { return list_->begin(); }
    auto end() const { return list_->end(); }

private:
    static std::vector<std::unique_ptr<std::vector<T>>>& Spare() {
        static thread_local std::vector<std::unique_ptr<std::vector<T>>> spare;
        return spare;
    }
    // Lists of this type in existence, borrowed or spare: the spare stack has room for all of them.
    static std::size_t& Made() {
        static thread_local std::size_t made = 0;
        return made;
    }
    static std::vector<T>* Take() {
        auto& spare = Spare();
        if (spare.empty()) {
            ++Made();
            spare.reserve(Made());
            return new std::vector<T>();
        }
        std::vector<T>* list = spare.back().release();
        spare.pop_back();
        return list;
    }
    std::vector<T>* list_;
};

}  // namespace platform
