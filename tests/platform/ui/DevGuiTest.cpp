/*
 * Checks when developer panels are called, first without a window and then in a hidden one. Panels
 * are registered under an id and run from the frame loop, so the tests count runs across Frame()
 * calls. They remove panels by id before ending, because the counting callbacks refer to the
 * test's own variables.
 */
#include <gtest/gtest.h>

#include "platform/render/DevGui.h"
#include "platform/render/Window.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

class DevGuiTest : public testing_support::EngineTest {};

TEST_F(DevGuiTest, HeadlessThePanelsDoNotRunAndWidgetsDoNothing) {
    if (Window::IsOpen()) GTEST_SKIP() << "a window is open";
    int runs = 0;
    int id = DevGui::AddPanel([&] { ++runs; });
    Frame();
    Frame();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(DevGui::active());
    bool on = true;
    std::string text = "keep";
    EXPECT_FALSE(DevGui::Begin("Cheats"));
    EXPECT_FALSE(DevGui::Button("Money"));
    EXPECT_FALSE(DevGui::Toggle("God", on));
    EXPECT_FALSE(DevGui::TextField("Command", text));
    // The grid hands back the selection it was given, so a caller that stores the result keeps its
    // choice.
    EXPECT_EQ(DevGui::SelectionGrid(2, {"a", "b", "c"}, 2), 2);
    EXPECT_TRUE(on);
    EXPECT_EQ(text, "keep");
    DevGui::RemovePanel(id);
}

TEST_F(DevGuiTest, InAWindowEachPanelRunsOnceAFrameUntilRemoved) {
    if (!Window::DisplayAvailable()) GTEST_SKIP() << "no DISPLAY";
    WindowOptions o;
    o.width = 320;
    o.height = 240;
    o.hidden = true;
    ASSERT_TRUE(Window::Open(o));
    ASSERT_TRUE(DevGui::active());
    int runs = 0;
    // clicked starts as true, so a later false proves that the button was reached and gave an
    // answer.
    bool shown = false, clicked = true;
    float speed = 2.0f;
    int id = DevGui::AddPanel([&] {
        ++runs;
        shown = DevGui::Begin("Cheats", nullptr, Rect(10, 10, 200, 150));
        if (shown) {
            DevGui::Label("Money");
            clicked = DevGui::Button("Add 1000");
            DevGui::Slider("Speed", speed, 0.0f, 10.0f);
        }
        DevGui::End();
    });
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(clicked);  // nobody pressed it
    EXPECT_FLOAT_EQ(speed, 2.0f);
    DevGui::RemovePanel(id);
    Frame();
    EXPECT_EQ(runs, 3);
    // A panel that throws is logged and the frame still ends.
    int broken = DevGui::AddPanel([] {
        DevGui::Begin("Broken");
        throw std::runtime_error("panel failed");
    });
    Frame();
    Frame();
    // One report is expected from each of the two frames, under either log type. The throw skips
    // End(), yet the panel runs again in the next frame.
    EXPECT_EQ(log.Count(LogType::Exception) + log.Count(LogType::Error), 2u);
    DevGui::RemovePanel(broken);
    Window::Close();
    EXPECT_FALSE(DevGui::active());
}

}  // namespace
