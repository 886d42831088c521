#pragma once
// A screen-space canvas on a screen of known size, and helpers to place rectangles on it.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "tests/TestSupport.h"

namespace ui_test {

using namespace platform;

// A rectangle by its screen pixels from the bottom left, on an unscaled screen-space canvas.
inline RectTransform* RectAtPixels(const std::string& name, Transform* parent, float x0, float y0, float x1, float y1) {
    auto* rt = GameObject::Create(name)->AddComponent<RectTransform>();
    rt->SetParent(parent, false);
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({0, 0});
    rt->set_pivot({0, 0});
    rt->set_sizeDelta({x1 - x0, y1 - y0});
    rt->set_position({x0, y0, 0});
    return rt;
}

class UiTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(800, 600, false);
        InputEvents::Reset();
    }
    void TearDown() override {
        InputEvents::Reset();
        EngineTest::TearDown();
        Screen::SetResolution(1280, 720, false);
    }

    Canvas* MakeCanvas(const std::string& name = "Canvas") {
        auto* go = GameObject::Create(name);
        auto* c = go->AddComponent<Canvas>();
        Canvas::ForceUpdateCanvases();
        return c;
    }
    // A rectangle at `pos` (anchored position) of `size`, anchored at the parent's centre.
    static RectTransform* MakeRect(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
        auto* go = GameObject::Create(name);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetParent(parent, false);
        rt->set_anchoredPosition(pos);
        rt->set_sizeDelta(size);
        return rt;
    }
    template <class G = Image>
    static G* MakeGraphic(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
        return MakeRect(name, parent, pos, size)->gameObject()->template AddComponent<G>();
    }
    // Screen point of an anchored position on an 800 x 600 unscaled canvas.
    static Vector2 At(Vector2 anchored) { return Vector2(400.0f, 300.0f) + anchored; }
};

}  // namespace ui_test
