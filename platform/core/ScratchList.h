#pragma once
// A list lent for the length of one call, for results built and dropped within it (members still
// alive, people in range, hits along a ray). Lists are kept in a per-type spare stack: a call made
// while another holds one (a handler that queries again) borrows the next, so nothing is shared,
// and once a depth has been used its list keeps its storage and building it again takes no heap.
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

    std::vector<T>& operator*() const { return *list_; }
    std::vector<T>* operator->() const { return list_; }
    auto begin() const { return list_->begin(); }
    auto end() const { return list_->end(); }

private:
    static std::vector<std::unique_ptr<std::vector<T>>>& Spare() {
        static thread_local std::vector<std::unique_ptr<std::vector<T>>> spare;
        return spare;
    }
    static std::vector<T>* Take() {
        auto& spare = Spare();
        if (spare.empty()) return new std::vector<T>();
        std::vector<T>* list = spare.back().release();
        spare.pop_back();
        return list;
    }
    std::vector<T>* list_;
};

}  // namespace platform
