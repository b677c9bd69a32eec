// The files and models tavrik-view shows: a file of the run from its first model, Page Up and
// Page Down through the files, Home and End through the models; called by the keys and the panel.
#include <optional>
#include <utility>

#include "gl/ds/play.h"
#include "programs/view/window.h"

namespace tavrik::programs::viewer
{

void showfile(window& w, viewfile f, std::size_t at)
{
    w.bound = f.anims;
    gl::startview(w.view, std::move(f.s), 0, std::move(f.anims));
    w.files = std::move(f.files);
    w.file = std::move(f.path);
    w.texturesfrom = std::move(f.texturesfrom);
    w.at = at;
    w.panel.off.clear();
}

bool openfile(window& w, std::size_t k)
{
    std::optional<viewfile> f = w.load(k);
    if (!f) return false;
    showfile(w, std::move(*f), k);
    filestatus(w);
    return true;
}

bool stepfile(window& w, int step)
{
    const long n = static_cast<long>(w.count);
    for (long tried = 1; tried < n; ++tried) {
        const auto k =
            static_cast<std::size_t>(((static_cast<long>(w.at) + step * tried) % n + n) % n);
        if (openfile(w, k)) return true;
    }
    return false;
}

void stepmodel(window& w, int step)
{
    const int count = static_cast<int>(w.view.s.models.size());
    const int next = w.view.model + step;
    gl::showmodel(w.view, next < 0 ? count - 1 : next >= count ? 0 : next);
}

void newmodel(window& w)
{
    w.view.anims = w.bound;
    w.panel.off.clear();
    w.zoomsteps = 0;
    restartclock(w);
    modelstatus(w);
    if (gl::playing(w.view)) jointstatus(w);
    warninvisible(w);
    redraw(w);
}

} // namespace tavrik::programs::viewer
