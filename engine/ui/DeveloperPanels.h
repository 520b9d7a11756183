#pragma once
// Developer panels: windows of the immediate-mode interface that the desktop
// renderer shows over the game (F1 shows and hides them). A panel is a title
// and a function that, called inside the interface's frame, adds its widgets.
// Nothing here depends on the renderer: a headless run keeps the list and never
// calls it.
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class DeveloperPanels {
public:
    using Draw = std::function<void()>;
    struct Panel {
        int id;
        std::string title;
        Draw draw;
    };

    /// Returns an id for Remove.
    static int Add(std::string title, Draw draw);
    static void Remove(int id);
    static const std::vector<Panel>& All();

    static bool Visible();
    static void SetVisible(bool visible);

    /// An overlay is called in every interface frame, whether the panels are shown or
    /// not: it draws its own windows when it wants to (the testers' panel, which opens
    /// by its own gesture). Returns an id for RemoveOverlay.
    static int AddOverlay(Draw draw);
    static void RemoveOverlay(int id);
    static std::vector<Draw> Overlays();

    /// Drops every panel and overlay (tests).
    static void Clear();
};

} // namespace Engine
