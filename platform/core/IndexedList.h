#pragma once
// Lists of pointers whose items keep their own place in the list (a size_t member, SIZE_MAX while out
// of it): taking one out moves the last item into its place instead of searching, so the order of
// the list is not kept. Both calls do nothing when the item is already in (or out of) the list.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

template <class T>
bool AddIndexed(std::vector<T*>& list, T* item, std::size_t T::*place) {
    if (item->*place != SIZE_MAX) return false;
    item->*place = list.size();
    list.push_back(item);
    return true;
}

template <class T>
bool RemoveIndexed(std::vector<T*>& list, T* item, std::size_t T::*place) {
    const std::size_t i = item->*place;
    if (i == SIZE_MAX) return false;
    assert(i < list.size() && list[i] == item && "stale list place");
    list[i] = list.back();
    list[i]->*place = i;
    list.pop_back();
    item->*place = SIZE_MAX;
    return true;
}

}  // namespace platform
