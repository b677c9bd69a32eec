// The panel's guides and saves, below the view's switches: the grid's and the joints' checkboxes,
// and the buttons that save the picture and export the model, each asking for its key.
#include <imgui.h>

#include "programs/view/panelsections.h"

namespace tavrik::programs
{

void sections::saves(const panelinput& in, panelasks& asks)
{
    bool grid = in.guides.grid, joints = in.guides.joints;
    if (ImGui::Checkbox("grid (G)", &grid)) asks.keys += 'g';
    ImGui::SameLine();
    if (ImGui::Checkbox("joints (J)", &joints)) asks.keys += 'j';
    if (ImGui::Button("save picture (S)")) asks.keys += 's';
    ImGui::SameLine();
    if (ImGui::Button("export glTF (E)")) asks.keys += 'e';
}

} // namespace tavrik::programs
