#pragma once
// A drop-down list for developer panels: its button opens the list; choosing an entry closes it,
// calls back and answers true for that pass.
#include <functional>
#include <string>
#include <vector>

#include "platform/math/Rect.h"

namespace CameraFramework {

class Popup {
public:
    // The control identifier of drop-down lists: the hash of "PopupList".
    static const size_t popupListHash;

    // `rect` places the list's window the first time it shows; `entry` is the chosen index.
    static bool List(const platform::Rect& rect, bool& showList, int& entry, const std::string& buttonContent,
                     const std::vector<std::string>& items, const std::function<void(int)>& callback = nullptr);
};

}  // namespace CameraFramework
