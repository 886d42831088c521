/*
 * Registers one engine system that runs the interface at its points in the frame: canvases are
 * placed before pointer events, so those meet up-to-date rectangles, and layouts are rebuilt
 * before the render hook draws. The system is created on first use, by Ensure or SetRenderHook,
 * and stays until the program ends.
 */
#include "platform/ui/UiSystem.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"

namespace platform {
namespace {

class UiFrame final : public EngineSystem {
public:
    UiSystem::RenderHook renderHook;
    // After input (-100), before game code.
    int Order() const override { return -50; }
    void OnFrameStart() override {
        Canvas::ForceUpdateCanvases();
        EventSystem::current().Update();
        InputField::UpdateFocused();
    }
    void OnAfterUpdate() override {
        // Scroll views glide on real time, so a paused game's menus still scroll.
        float dt = Time::unscaledDeltaTime();
        // Loops over a copy, so a change to the running list during a Tick cannot upset the
        // iteration.
        scrolls.assign(ScrollRect::Running().begin(), ScrollRect::Running().end());
        for (ScrollRect* s : scrolls) Engine::Guard("scroll view", [&] { s->Tick(dt); });
    }
    std::vector<ScrollRect*> scrolls;
    void OnRender() override {
        UiSystem::UpdateLayouts();
        if (renderHook) renderHook();
    }
    void OnReset() override { EventSystem::current().Reset(); }
};

UiFrame& Frame() {
    static UiFrame* f = [] {
        auto* s = new UiFrame();
        Engine::Instance().AddSystem(s);
        return s;
    }();
    return *f;
}

}  // namespace

void UiSystem::Ensure() { Frame(); }

void UiSystem::SetRenderHook(RenderHook hook) { Frame().renderHook = std::move(hook); }

void UiSystem::UpdateLayouts() { Canvas::ForceUpdateCanvases(); }

}  // namespace platform
