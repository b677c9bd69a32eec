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
void nodes(gl::dsview& v, panelasks& asks);
void materials(panelstate& p, gl::dsview& v, panelasks& asks);
// The largest whole number of pixels per texel that fits beside the panel.
void bigtexture(panelstate& p, const gl::dsview& v);

} // namespace tavrik::programs::sections
