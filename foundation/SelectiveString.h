#pragma once
// Designer-edited string fields whose value is picked from a named tag list (mark types).
#include <array>
#include <string>
#include <string_view>
#include <utility>

class SelectiveStringAttribute {
public:
    explicit SelectiveStringAttribute(std::string validTagsContainerName)
        : validTagsContainerName(std::move(validTagsContainerName)) {}
    const std::string& ValidTagsContainerName() const { return validTagsContainerName; }

private:
    std::string validTagsContainerName;
};

class SelectiveStringTagsContainer {
public:
    static constexpr std::array<std::string_view, 6> MarkType = {"None", "Pickup", "Kill", "Enter", "Exit", "Use"};
};
