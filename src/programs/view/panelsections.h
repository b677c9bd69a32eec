// The sections of tavrik-view's panel, each drawn by drawpanel inside the panel's window when
// its header is open; the texture shown large in a window of its own.
#pragma once

#include "programs/view/panel.h"

namespace tavrik::programs::sections
{

void files(panelstate& p, const panelinput& in, panelasks& asks);
void model(const panelinput& in, const gl::dsview& v, panelasks& asks);
void animations(panelstate& p, const panelinput& in, const gl::dsview& v, panelasks& asks);
void switches(gl::dsview& v, panelasks& asks);
// The grid's and the joints' checkboxes and the save buttons, below the switches.
void saves(const panelinput& in, panelasks& asks);
void nodes(gl::dsview& v, panelasks& asks);
void materials(panelstate& p, gl::dsview& v, panelasks& asks);
// The largest whole number of pixels per texel that fits beside the panel, with its save button.
void bigtexture(panelstate& p, const gl::dsview& v, panelasks& asks);
// The panel's right edge, `width` pixels from the left, which a drag moves.
void edge(panelstate& p, int width);

} // namespace tavrik::programs::sections
