/*
 * Registers an overlay that draws the installed level setter with ImGui while its GUI flag is on.
 * The callback looks the panel up anew on every call, and the widgets are built from the panel's
 * own fields, with clicks passed straight to its methods, so no panel state is kept here between
 * calls.
 */
#include "app/window/DebugPanelView.h"

#include <imgui.h>

#include <string>

#include "engine/ui/DeveloperPanels.h"
#include "game/ui/LevelSetter.h"

namespace Evade {

namespace {

const ImVec4 kYellow{1.0f, 0.92f, 0.016f, 1.0f};
const ImVec4 kRed{1.0f, 0.25f, 0.2f, 1.0f};

ImVec4 ToImGui(const Engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

/// A box: its red title, then its widgets.
template <class Body>
void Box(const char* title, Body&& body) {
    ImGui::TextColored(kRed, "%s", title);
    ImGui::PushStyleColor(ImGuiCol_Text, kYellow);
    body();
    ImGui::PopStyleColor();
    ImGui::Separator();
}

void DrawPanel(LevelSetter& panel) {
    const ImGuiIO& io = ImGui::GetIO();
    const float width = io.DisplaySize.x, height = io.DisplaySize.y;
    // Equal side margins: on a screen 1000 px wide the window runs from 50 to 950.
    ImGui::SetNextWindowPos(ImVec2(width / 20.0f, 200.0f));
    ImGui::SetNextWindowSize(ImVec2(0.9f * width, height - 200.0f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ToImGui(panel.AreaColor));
    ImGui::PushStyleColor(ImGuiCol_Button, ToImGui(panel.VerticalColor));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(15.0f, 15.0f));
    if (ImGui::Begin("Level setter", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoCollapse)) {
        // The built-in font is 13 px high; the panel's size follows the screen.
        ImGui::SetWindowFontScale(static_cast<float>(LevelSetter::FontSizeFor(static_cast<int>(height))) / 13.0f *
                                  0.5f);
        Box("MONEY", [&] {
            char text[LevelSetter::kMoneyCharacters + 1] = {};
            // copy writes no terminator; the zeroed extra byte ends the text, and a longer string
            // is cut to the limit.
            panel.money.copy(text, LevelSetter::kMoneyCharacters);
            ImGui::SetNextItemWidth(width * 0.2f);
            // Written back only on an edit, so a cut copy does not replace the panel's string by
            // merely being shown.
            if (ImGui::InputText("##money", text, sizeof text)) panel.money = text;
            ImGui::SameLine();
            if (ImGui::Button("INCREASE MONEY")) panel.IncreaseMoney();
        });
        Box("LEVEL", [&] {
            if (ImGui::Button("NEXT LEVEL")) panel.NextLevel();
        });
        Box("WEAPONS", [&] {
            if (ImGui::Button("UNLOCK ALL WEAPONS")) panel.UnlockAllWeapons();
        });
        Box("SKINS", [&] {
            if (ImGui::Button("UNLOCK ALL SKINS")) panel.UnlockAllSkins();
        });
        Box("EVENT", [&] {
            if (ImGui::Button("SET EVENT AVAILABLE")) panel.SetEventAvailable();
        });
        Box("LANGUAGES", [&] {
            for (size_t i = 0; i < panel.langCodes.size(); ++i) {
                if (i % 4 != 0) ImGui::SameLine();
                // Read once, before the click can run PickLanguage, so that the push and the pop
                // below rest on the same answer and the style stack stays balanced.
                const bool current = static_cast<int>(i) == panel.currentSelectedLang;
                if (current) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.2f, 0.5f, 0.2f, 1.0f));
                if (ImGui::Button(panel.langCodes[i].c_str(), ImVec2(width * 0.18f, 0))) {
                    panel.selectedLangIndex = static_cast<int>(i);
                    panel.PickLanguage(static_cast<int>(i));
                }
                if (current) ImGui::PopStyleColor();
            }
        });
    }
    // ImGui wants End even when Begin returned false, so it stands outside the if, as do the pops.
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
}

} // namespace

void InstallDebugPanelView() {
    Engine::DeveloperPanels::AddOverlay([] {
        // Asking the installed panel costs no search: a run without one pays nothing here.
        if (!DebugPanel::IsInstalled()) return;
        // A panel of another type casts to null and draws nothing.
        auto* panel = dynamic_cast<LevelSetter*>(&DebugPanel::Get());
        if (panel && panel->IsGUIOn) DrawPanel(*panel);
    });
}

} // namespace Evade
