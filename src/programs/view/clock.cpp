// tavrik-view's playback clock: a timer advances the animations' frame by the time that has
// passed; Space, `,`, `.` and A pause, play, step and choose the joint animation.
#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ds/anim/evaluate.h"
#include "gl/ds/play.h"
#include "programs/view/window.h"

namespace tavrik::programs::viewer
{

using gl::framecycle;
using gl::playing;

namespace
{

// Derives the frame from the time passed since a start point, so a late timer skips frames but
// does not slow playback. restartclock sets the start point and arms a one-shot timer; tick shows
// the frame now due and arms the next. playkey changes the state first and then calls
// restartclock, so that time counts from the new frame.
constexpr int framespersecond = 30; // of the animations, as the DS plays them

// Milliseconds from now to the next frame of the clock.
unsigned untilnextframe(const player& p)
{
    const double elapsed = glutGet(GLUT_ELAPSED_TIME) - p.startms;
    const double persecond = framespersecond * p.speed;
    // At speed 1 with 50 ms elapsed, 1.5 frames have passed, so frame 2 is next, due at 66.7 ms:
    // the wait is 16.7, rounded up to 17.
    const double next = std::floor(elapsed * persecond / 1000) + 1;
    return static_cast<unsigned>(std::max(1.0, std::ceil(next * 1000 / persecond - elapsed)));
}

} // namespace

int clockframe(const window& w)
{
    const player& p = w.play;
    const double elapsed = glutGet(GLUT_ELAPSED_TIME) - p.startms;
    // From start frame 10, 500 ms at speed 1 add 15 frames; a cycle of 20 then shows frame 5.
    const auto f =
        p.startframe + static_cast<std::int64_t>(elapsed * framespersecond * p.speed / 1000);
    const int cycle = framecycle(w.view);
    return cycle > 0 ? static_cast<int>(f % cycle) : 0;
}

void tick(window& w, int timer)
{
    // A pending timer can't be cancelled, so one armed before the last restartclock carries an old
    // number and ends here.
    if (!alive(w) || timer != w.play.timer || !w.play.playing) return;
    const int f = clockframe(w);
    if (f != w.view.frame) {
        w.view.frame = f;
        settitle(w);
        redraw(w);
    }
    glutTimerFunc(untilnextframe(w.play), ontick, timer);
}

void restartclock(window& w)
{
    player& p = w.play;
    p.startms = glutGet(GLUT_ELAPSED_TIME);
    p.startframe = w.view.frame;
    ++p.timer;
    if (p.playing && playing(w.view) && alive(w)) glutTimerFunc(untilnextframe(p), ontick, p.timer);
    settitle(w);
}

bool playkey(window& w, unsigned char key)
{
    gl::dsview& v = w.view;
    player& p = w.play;
    const ds::modelanims* a = playing(v);
    if (!a) {
        say("No animation");
        return false;
    }
    if (key == 'a' || key == 'A') {
        const int next = v.joint + 1;
        // With two joint animations the choice runs -1, 0, 1, -1, where -1 is the rest pose.
        gl::setjoint(v, static_cast<std::size_t>(next) < a->joints.size() ? next : -1);
        restartclock(w);
        jointstatus(w);
        return true;
    }
    const bool wasplaying = p.playing;
    if (p.playing) {
        // Read from the clock before it stops, so a step starts from the frame due now, not the
        // one last drawn.
        v.frame = clockframe(w);
        p.playing = false;
    } else if (key == ' ') {
        p.playing = true;
    }
    if (key == ',' || key == '.')
        v.frame = ds::wrapframe(v.frame + (key == '.' ? 1 : -1), framecycle(v));
    restartclock(w);
    if (key == ' ')
        p.playing ? say("Playing") : saidframe(w, "Paused at frame ");
    else
        saidframe(w, wasplaying ? "Paused at frame " : "Frame ");
    return true;
}

} // namespace tavrik::programs::viewer
