// tavrik-view's side panel, drawn with Dear ImGui each frame from the window's state: the files of
// the run, the model, its nodes, materials and animations, and the view's switches.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ds/scene/animate.h"
#include "gl/ds/guides.h"
#include "gl/ds/view.h"
#include "programs/view/filetree.h"

namespace tavrik::programs
{

constexpr int panelwidth = 300; // pixels at start, the whole height of the window at its left
constexpr int edgegrab = 4;     // pixels right of the panel where its edge can be dragged too

// What the panel keeps from frame to frame.
struct panelstate {
    bool shown = true;
    int width = panelwidth;             // as its edge was dragged to, kept for the run
    float grab = 0;                     // where the drag of the edge took it, from the edge
    std::array<char, 256> filter{};     // the text of the filter box
    std::string matched = "\n";         // the filter `matches` was made for ("\n": none yet)
    std::vector<std::size_t> matches;   // the files the filter lets through, in run order
    std::size_t scrolled = ~0u;         // the file the list was last brought to
    filetree tree;                      // of the files of the run
    std::vector<char> open;             // per node of `tree`: 1 open, without a filter
    std::vector<char> filteropen;       // the same while a filter is typed: all open at first
    std::vector<filerow> rows;          // the rows in view
    bool stale = true;                  // `rows` are to be made again
    int texture = -1;                   // the scene texture shown large; -1: none
    float texturebox[4] = {0, 0, 0, 0}; // where its window is: x, y, width, height
    float speed = 1;                    // of the animations' clock, 0.25 to 4
    std::vector<char> off;              // per animation of the model shown (patterns, texture
                                        // transforms, colours, visibilities in turn): 1 stopped
};

// What a frame's clicks ask of the window, which does it as its keys do, with their lines.
struct panelasks {
    std::string keys;     // keys pressed through the panel: t c w b f l g j r s e x, space , and .
    int file = -1;        // open file k of the run
    int model = -1;       // show model k of the file
    int joint = -2;       // show joint animation k (-1: the rest pose); -2: none asked
    int frame = -1;       // the timeline was dragged to frame f: pause there
    bool settled = false; // the timeline was let go at `frame`
    bool speed = false;   // the speed slider was let go at panelstate::speed
    bool anims = false;   // an animation was started or stopped (panelstate::off)
    bool hidden = false;  // a node's or material's checkbox hid or showed its polygons
    bool alphazero = false;         // the alpha 0 checkbox was clicked
    std::optional<gl::fit> framing; // the framing chosen
};

// What the panel shows besides the view itself.
struct panelinput {
    const std::vector<panelfile>& files;
    std::size_t at = 0;              // the file shown
    const std::string& texturesfrom; // where the model's textures came from; "" its own or none
    const ds::modelanims* anims = nullptr; // every animation bound to the model shown; null: none
    bool playing = false;                  // the clock runs
    gl::guides guides{};                   // the grid and the joints drawn over the model
};

// The panel's width in a display `display` pixels wide: as dragged, leaving the model some room.
int panelwidthin(const panelstate& p, float display);

// The panel, between ImGui::NewFrame and ImGui::Render, in a display of the window's size. It
// changes the view's background, outlined node and hidden nodes and materials itself.
panelasks drawpanel(panelstate& p, const panelinput& in, gl::dsview& v);

// The animations of `all` that `off` leaves playing, for the view of the model they are bound to.
ds::modelanims playingonly(const ds::modelanims& all, const std::vector<char>& off);

} // namespace tavrik::programs
