/*
 * Runs registered panel functions inside one Dear ImGui frame and gives them thin wrappers around
 * its widgets. Internal_Start makes the context and backends, Internal_Event feeds them SDL
 * events, Internal_Draw runs the panels and renders, and Internal_Stop tears it all down. One
 * shared State holds the panels and two flags: started covers the context's life, inFrame the
 * panel loop. Widgets test both through Live, while panels can be registered before the start.
 */
#include "platform/render/DevGui.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <map>

#include "platform/scene/Engine.h"

namespace platform {
namespace {

struct State {
    bool started = false;
    int nextId = 1;
    std::map<int, DevGui::Panel> panels;
    bool inFrame = false;
};

// Panels belong to the running game: an engine reset removes them.
class PanelReset final : public EngineSystem {
public:
    std::map<int, DevGui::Panel>* panels = nullptr;
    void OnReset() override { panels->clear(); }
};

State& S() {
    static State s;
    // Runs once, on the first call, and hands the engine a hook that empties the panel map on
    // reset. Its pointer stays good because s is static.
    static PanelReset* reset = [] {
        auto* r = new PanelReset();
        r->panels = &s.panels;
        Engine::Instance().AddSystem(r);
        return r;
    }();
    (void)reset;
    return s;
}

// Widgets outside a panel (or headless) do nothing.
bool Live() { return S().started && S().inFrame; }

}  // namespace

// Ids count up from 1 and a reset does not restart them, so an old id cannot remove a newer panel.
// The map's order runs panels as added.
int DevGui::AddPanel(Panel panel) {
    int id = S().nextId++;
    S().panels.emplace(id, std::move(panel));
    return id;
}

void DevGui::RemovePanel(int id) { S().panels.erase(id); }

bool DevGui::active() { return S().started; }

// The started flag is tested first because GetIO needs a live context.
bool DevGui::WantsPointer() { return S().started && ImGui::GetIO().WantCaptureMouse; }
bool DevGui::WantsKeyboard() { return S().started && ImGui::GetIO().WantCaptureKeyboard; }

bool DevGui::Begin(const std::string& title, bool* open, const Rect& initial) {
    if (!Live()) return false;
    ImGui::SetNextWindowPos(ImVec2(initial.x, initial.y), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(initial.width, initial.height), ImGuiCond_FirstUseEver);
    return ImGui::Begin(title.c_str(), open);
}

void DevGui::End() {
    if (Live()) ImGui::End();
}

void DevGui::Label(const std::string& text) {
    if (Live()) ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
}

bool DevGui::Button(const std::string& label) { return Live() && ImGui::Button(label.c_str()); }

bool DevGui::Toggle(const std::string& label, bool& value) { return Live() && ImGui::Checkbox(label.c_str(), &value); }

bool DevGui::Slider(const std::string& label, float& value, float min, float max) {
    return Live() && ImGui::SliderFloat(label.c_str(), &value, min, max);
}

bool DevGui::SliderInt(const std::string& label, int& value, int min, int max) {
    return Live() && ImGui::SliderInt(label.c_str(), &value, min, max);
}

bool DevGui::TextField(const std::string& label, std::string& text) {
    if (!Live()) return false;
    // A fixed buffer: developer fields hold short commands and numbers.
    char buf[512];
    // Leaves room for the terminator: a 600-byte text shows its first 511 bytes. The caller's
    // string changes only when the user edits the field.
    size_t n = std::min(text.size(), sizeof buf - 1);
    std::copy_n(text.data(), n, buf);
    buf[n] = '\0';
    if (!ImGui::InputText(label.c_str(), buf, sizeof buf)) return false;
    text = buf;
    return true;
}

int DevGui::SelectionGrid(int selected, const std::vector<std::string>& items, int columns) {
    if (!Live()) return selected;
    columns = std::max(columns, 1);
    for (size_t i = 0; i < items.size(); ++i) {
        // Starts a row at each multiple of columns: with 3, items 0, 3 and 6 begin new rows.
        if (i % static_cast<size_t>(columns) != 0) ImGui::SameLine();
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(items[i].c_str(), static_cast<int>(i) == selected, 0, ImVec2(100, 0))) selected = static_cast<int>(i);
        ImGui::PopID();
    }
    return selected;
}

void DevGui::BeginScrollView(const std::string& id, const Vector2& size) {
    if (Live()) ImGui::BeginChild(id.c_str(), ImVec2(size.x, size.y), true);
}

void DevGui::EndScrollView() {
    if (Live()) ImGui::EndChild();
}

void DevGui::SameLine() {
    if (Live()) ImGui::SameLine();
}

void DevGui::Separator() {
    if (Live()) ImGui::Separator();
}

void DevGui::Internal_Start(void* window, void* context) {
    if (S().started) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // window places are not written into the working folder
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window), context) || !ImGui_ImplOpenGL3_Init("#version 330")) {
        ImGui::DestroyContext();
        return;
    }
    // Set only after both backends are up, as the other calls use it to decide whether ImGui may
    // be touched.
    S().started = true;
}

void DevGui::Internal_Stop() {
    if (!S().started) return;
    // The backends go before the context that holds their state. Panels stay registered, so a
    // later start runs them again.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    S().started = false;
}

void DevGui::Internal_Event(const void* e) {
    if (S().started) ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(e));
}

void DevGui::Internal_Draw() {
    State& s = S();
    if (!s.started || s.panels.empty()) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    s.inFrame = true;
    // Panels may add or remove panels: walk a copy of the ids.
    std::vector<int> ids;
    for (auto& [id, p] : s.panels) ids.push_back(id);
    for (int id : ids) {
        // A panel removed by an earlier one is skipped; one added meanwhile is not in ids and
        // waits for the next draw.
        auto it = s.panels.find(id);
        if (it == s.panels.end()) continue;
        // A copy, since a panel that removes itself would otherwise destroy the function while it
        // runs.
        Panel p = it->second;
        Engine::Guard("developer panel", [&p] {
            try {
                p();
            } catch (...) {
                // Close what the panel left open so the frame still ends cleanly.
                ImGui::ErrorCheckEndFrameRecover(nullptr);
                throw;
            }
        });
    }
    s.inFrame = false;
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace platform
