/*
 * Wraps a vector behind int indexes, so that element access through the operators is range checked
 * and fails with the platform's own exception.
 */
#pragma once
// The designer-edited list asset that the game's data lists derive from.
#include <vector>

#include "platform/core/Exception.h"

template <class T>
class BaseListScriptable {
public:
    virtual ~BaseListScriptable() = default;

    // Asset hooks, empty here: created, enabled, disabled, destroyed.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    T& operator[](int index) { return m_Details.at(Checked(index)); }
    const T& operator[](int index) const { return m_Details.at(Checked(index)); }
    int Count() const { return static_cast<int>(m_Details.size()); }
    void Clear() { m_Details.clear(); }
    // Stores a copy and may move the elements, so references taken earlier through operator[] must
    // not be kept across a call.
    void Add(const T& obj) { m_Details.push_back(obj); }

protected:
    std::vector<T> m_Details;

private:
    size_t Checked(int index) const {
        // The sign is tested before the cast, because -1 as size_t would become a huge index.
        if (index < 0 || index >= Count())
            throw platform::ArgumentOutOfRangeException(
                "Index was out of range. Must be non-negative and less than the size of the collection.");
        return static_cast<size_t>(index);
    }
};
