/*
 * Runs one pass of a drop-down list: the button flips showList, and while that is set a window
 * with one row per item is drawn. The caller owns both showList and entry and must keep them
 * between passes.
 */
#include "camera/utils/Popup.h"

#include "platform/render/DevGui.h"

namespace CameraFramework {

using platform::DevGui;

const size_t Popup::popupListHash = std::hash<std::string>()("PopupList");

bool Popup::List(const platform::Rect& rect, bool& showList, int& entry, const std::string& buttonContent,
                 const std::vector<std::string>& items, const std::function<void(int)>& callback) {
    if (DevGui::Button(buttonContent)) showList = !showList;
    if (!showList) return false;
    bool chosen = false;
    // One row of 20 pixels per entry, in its own window under the button.
    const platform::Rect box(rect.x, rect.y + rect.height, rect.width, 20.0f * static_cast<float>(items.size()));
    if (DevGui::Begin(buttonContent + "##" + std::to_string(popupListHash), &showList, box)) {
        const int picked = DevGui::SelectionGrid(entry, items, 1);
        // Picking the current entry again is not a choice: the list stays open and no callback
        // runs.
        if (picked != entry) {
            entry = picked;
            chosen = true;
        }
    }
    DevGui::End();
    if (!chosen) return false;
    // Closed before the callback, so the callback may set showList again to reopen the list.
    showList = false;
    if (callback) callback(entry);
    return true;
}

}  // namespace CameraFramework
