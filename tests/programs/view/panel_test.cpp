// tavrik-view's panel in the tests' offscreen context, driven through Dear ImGui's input for a
// few frames as the window's callbacks feed it, with what it asks and changes read back.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_internal.h>

#include <cstdio>
#include <memory>

#include "ds/anim/readanim.h"
#include "ds/scene/animate.h"
#include "ds/scene/loadscene.h"
#include "gl/ds/play.h"
#include "programs/view/panel.h"
#include "support/dsdrawtest.h"
#include "support/dsfixture.h"
#include "support/glfeedback.h"

using namespace tavrik;
using namespace tavrik::programs;
using tavrik::core::rgba;

namespace
{

constexpr int width = 812, height = 1024; // the panel and a 512-wide model area beside it

ImGuiID idin(ImGuiID seed, const char* label)
{
    return ImHashStr(label, 0, seed);
}

ImGuiID idin(ImGuiID seed, int n)
{
    return ImHashData(&n, sizeof n, seed);
}

// An ImGui context with its OpenGL 2 drawing, drawing into a framebuffer of its own size, and a
// view of a scene with the animations of `files`.
struct panelrun {
    GLuint fbo = 0, colour = 0, depth = 0;
    ImGuiContext* ui = nullptr;
    std::unique_ptr<gl::dscontext> gl;
    gl::dsview v;
    std::vector<ds::animfile> files;
    std::vector<ds::modelanims> bound;
    std::vector<panelfile> list{{"m.tavrik", {}}};
    std::size_t at = 0;
    panelstate p;
    bool playing = true;
    gl::guides guides;

    bool start(ds::scene s, std::vector<ds::animfile> anims = {})
    {
        if (!usecontext()) return false;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        std::string error;
        gl = gl::makedscontext(error);
        EXPECT_TRUE(gl) << error;
        ui = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        ImGui_ImplOpenGL2_Init();
        files = std::move(anims);
        std::vector<std::string> warnings;
        bound = ds::bindall(s, files, true, warnings);
        gl::startview(v, std::move(s), 0, bound);
        return gl != nullptr;
    }
    ~panelrun()
    {
        if (!ui) return;
        ImGui_ImplOpenGL2_Shutdown();
        ImGui::DestroyContext(ui);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colour);
        glDeleteRenderbuffers(1, &depth);
    }
    // One frame of the window: the panel, the model right of it, the panel over it; with
    // `draw` false the panel only takes in the input.
    panelasks frame(bool draw = true)
    {
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        ImGui_ImplOpenGL2_NewFrame();
        ImGui::NewFrame();
        const ds::modelanims* all =
            gl::playing(v) ? &bound[static_cast<std::size_t>(v.model)] : nullptr;
        const std::string from;
        panelasks asks = drawpanel(p, {list, at, from, all, playing, guides}, v);
        ImGui::Render();
        if (!draw) return asks;
        const int left = panelwidthin(p, width);
        gl::drawview(*gl, v, width - left, height, left);
        glViewport(0, 0, width, height);
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        return asks;
    }
    // What `n` frames with the input as it is ask, together.
    panelasks frames(int n)
    {
        panelasks all;
        for (int k = 0; k < n; ++k) {
            panelasks a = frame();
            all.keys += a.keys;
            for (auto [to, from] :
                 {std::pair{&all.file, a.file}, {&all.model, a.model}, {&all.frame, a.frame}})
                if (from >= 0) *to = from;
            if (a.joint != -2) all.joint = a.joint;
            all.settled |= a.settled;
            all.speed |= a.speed;
            all.anims |= a.anims;
            all.hidden |= a.hidden;
            all.alphazero |= a.alphazero;
            if (a.framing) all.framing = a.framing;
        }
        return all;
    }
    // The centre of the item with ImGui id `id`, found by moving the pointer over the panel
    // (with `anywhere`, over the whole display) until ImGui says it hovers it.
    std::optional<ImVec2> find(ImGuiID id, bool anywhere = false)
    {
        ImGuiIO& io = ImGui::GetIO();
        std::optional<ImVec2> first, last;
        for (float y = 1; y < height && !(first && last); y += 3) {
            bool hit = false;
            for (float x = 2; x < (anywhere ? width : p.width) && !hit; x += 8) {
                io.MousePos = ImVec2(x, y);
                frame(false);
                hit = GImGui->HoveredId == id;
                if (hit && !first) first = io.MousePos;
            }
            if (first && !hit) last = ImVec2(first->x, y - 3);
        }
        if (!first) return std::nullopt;
        return ImVec2(first->x + 2, (first->y + (last ? last->y : first->y)) / 2);
    }
    // A press and release of the left button at `at`, and a frame after.
    panelasks click(ImVec2 at)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        panelasks a = frames(1);
        io.MouseDown[0] = true;
        panelasks b = frames(1);
        io.MouseDown[0] = false;
        panelasks c = frames(2);
        c.keys = a.keys + b.keys + c.keys;
        for (const panelasks* e : {&a, &b}) {
            if (e->file >= 0) c.file = e->file;
            if (e->model >= 0) c.model = e->model;
            if (e->joint != -2) c.joint = e->joint;
            c.hidden |= e->hidden;
            c.alphazero |= e->alphazero;
            if (e->framing) c.framing = e->framing;
        }
        return c;
    }
    // Starts on the example model with the panel's section `header` opened.
    bool startopen(const char* header)
    {
        tavrik::core::result<ds::scene> s =
            ds::loadscenefile(TAVRIK_SOURCE "/examples/example.tavrik");
        EXPECT_TRUE(s) << s.error().text;
        if (!s || !start(std::move(*s))) return false;
        frame();
        std::optional<ImVec2> at = find(idin(window(), header));
        EXPECT_TRUE(at) << header;
        if (at) click(*at);
        return at.has_value();
    }
    // The ids of the panel's window and of its child window `name`.
    ImGuiID window() const
    {
        const ImGuiWindow* w = ImGui::FindWindowByName("tavrik-view");
        return w ? w->ID : 0;
    }
    ImGuiID child(const char* name) const
    {
        const ImGuiID id = ImHashStr(name, 0, window());
        char full[128];
        std::snprintf(full, sizeof full, "tavrik-view/%s_%08X", name, id);
        ImGuiWindow* w = ImGui::FindWindowByName(full);
        return w ? w->ID : 0;
    }
    // The framebuffer, top row first.
    picture pixels() const
    {
        std::vector<rgba> rows(static_cast<std::size_t>(width) * height);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        picture out{width, height, {}};
        for (int y = height - 1; y >= 0; --y)
            out.pixels.insert(out.pixels.end(), rows.begin() + y * width,
                              rows.begin() + (y + 1) * width);
        return out;
    }
};

// The rectangle the draw commands with texture `name` cover, the largest one drawn.
struct rect {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
rect drawnwith(GLuint name)
{
    rect best;
    const ImDrawData* d = ImGui::GetDrawData();
    for (int k = 0; k < d->CmdListsCount; ++k) {
        const ImDrawList* l = d->CmdLists[k];
        for (const ImDrawCmd& c : l->CmdBuffer) {
            if (c.TextureId != reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name)))
                continue;
            rect r;
            for (unsigned i = c.IdxOffset; i < c.IdxOffset + c.ElemCount; ++i) {
                const ImVec2 p = l->VtxBuffer[l->IdxBuffer[static_cast<int>(i)]].pos;
                r = {std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x),
                     std::max(r.y1, p.y)};
            }
            const bool none = best.x1 < best.x0;
            if (none || (r.x1 - r.x0) * (r.y1 - r.y0) > (best.x1 - best.x0) * (best.y1 - best.y0))
                best = r;
        }
    }
    return best;
}

} // namespace

// A click on a file asks for it, not for the one shown, and its row's tooltip is its whole path;
// a click on an archive closes and opens it; text typed into the filter narrows the list, and
// keeps open the archive of a match that was closed; a click on a model asks for it.
TEST(panel, fileclicksthetreeandthefilter)
{
    panelrun run;
    ASSERT_TRUE(run.start(*loadfixture(programfixture())));
    run.list = {{"/long/path/a.narc/0", {"ship"}, 17, true},
                {"/long/path/a.narc/1", {"tree"}, 17, true},
                {"b.tavrik", {"house"}}};
    run.frame();
    const ImGuiID files = run.child("files");
    ASSERT_NE(files, 0u);
    const auto file = [&](int i) { return idin(idin(files, i), "##file"); };
    const ImGuiID archive = idin(idin(files, -1), "node");
    std::optional<ImVec2> second = run.find(file(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(run.click(*second).file, 1);
    const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    ASSERT_TRUE(tip && tip->Active) << "no tooltip";
    const float padding = 2 * ImGui::GetStyle().WindowPadding.x;
    EXPECT_NEAR(tip->Size.x, ImGui::CalcTextSize("/long/path/a.narc/1").x + padding, 1);
    std::optional<ImVec2> shown = run.find(file(0));
    ASSERT_TRUE(shown);
    EXPECT_EQ(run.click(*shown).file, -1);

    // the rows drawn: "archive" or a file's index
    const auto rows = [&] {
        std::vector<std::string> out;
        for (const filerow& r : run.p.rows)
            out.push_back(r.node >= 0 ? "archive" : std::to_string(r.file));
        return out;
    };
    EXPECT_EQ(rows(), (std::vector<std::string>{"archive", "0", "1", "2"}));
    std::optional<ImVec2> node = run.find(archive);
    ASSERT_TRUE(node);
    run.click(*node);
    EXPECT_EQ(run.p.open, std::vector<char>{0});
    EXPECT_EQ(rows(), (std::vector<std::string>{"archive", "2"}));
    EXPECT_TRUE(run.find(file(2)));

    std::optional<ImVec2> box = run.find(idin(run.window(), "##filter"));
    ASSERT_TRUE(box);
    run.click(*box);
    for (char c : std::string("TRE"))
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
    run.frames(2);
    EXPECT_EQ(std::string(run.p.filter.data()), "TRE");
    EXPECT_EQ(run.p.matches, std::vector<std::size_t>{1});
    EXPECT_EQ(rows(), (std::vector<std::string>{"archive", "1"}));
    std::optional<ImVec2> tree = run.find(file(1));
    ASSERT_TRUE(tree) << "the archive of a match is closed";
    EXPECT_EQ(run.click(*tree).file, 1);
    EXPECT_EQ(run.p.open, std::vector<char>{0}) << "the filter changed the tree's own state";

    const ImGuiID models = run.child("models");
    ASSERT_NE(models, 0u);
    std::optional<ImVec2> b = run.find(idin(idin(models, 1), "1 b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(run.click(*b).model, 1);
}

// Of 5,000 files in a folder the list draws only the rows in view, as few as of 50, and brings
// the file shown into view.
TEST(panel, longlistsdrawonlywhatisinview)
{
    panelrun run;
    ASSERT_TRUE(run.start(*loadfixture(programfixture())));
    auto vertices = [&](std::size_t count, std::size_t at) {
        run.list.clear();
        for (std::size_t i = 0; i < count; ++i)
            run.list.push_back({"files/" + std::to_string(i) + ".tavrik", {}, 5, false});
        run.at = at;
        run.p = panelstate{};
        run.frames(2);
        return ImGui::GetDrawData()->TotalVtxCount;
    };
    const int few = vertices(50, 10), many = vertices(5000, 4321);
    EXPECT_LT(many, few * 6 / 5) << few << " vertices for 50 files";
    const ImGuiID files = run.child("files");
    EXPECT_TRUE(run.find(idin(idin(files, 4321), "##file"))) << "the file shown is not in view";
}

// The panel's right edge drags it wider and narrower, within bounds, and it keeps its width;
// over the edge the pointer is the one for resizing.
TEST(panel, edgedragsthewidth)
{
    panelrun run;
    ASSERT_TRUE(run.start(*loadfixture(programfixture())));
    ImGuiIO& io = ImGui::GetIO();
    run.frame();
    struct dragcase {
        const char* name;
        float to;
        int width;
    };
    const dragcase drags[] = {{"wider", 401, 400},
                              {"narrower", 351, 350},
                              {"too wide", 2000, width - 64},
                              {"too narrow", 0, 200}};
    for (const dragcase& d : drags) {
        SCOPED_TRACE(d.name);
        const float from = static_cast<float>(run.p.width) + 1;
        io.MousePos = ImVec2(from, 400);
        run.frames(1);
        EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_ResizeEW);
        io.MouseDown[0] = true;
        run.frames(1);
        for (int k = 1; k <= 4; ++k) {
            io.MousePos = ImVec2(from + (d.to - from) * static_cast<float>(k) / 4, 400);
            run.frames(1);
        }
        io.MouseDown[0] = false;
        run.frames(1);
        io.MousePos = ImVec2(width - 1, 1);
        run.frames(1);
        EXPECT_EQ(run.p.width, d.width);
        const ImGuiWindow* w = ImGui::FindWindowByName("tavrik-view");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Size.x, static_cast<float>(d.width));
    }
}

// A node's checkbox hides the polygons it draws: the picture changes where they were drawn,
// and only there. Hovering a node outlines it.
TEST(panel, nodecheckboxhidesitspolygons)
{
    panelrun run;
    ASSERT_TRUE(run.startopen("Nodes"));
    const picture all = run.pixels();
    // node 2 'door', below node 0 'house'
    const ImGuiID door = idin(idin(idin(idin(run.window(), 0), "node"), 2), "##shown");
    std::optional<ImVec2> box = run.find(door);
    ASSERT_TRUE(box);
    ImGui::GetIO().MousePos = *box;
    run.frames(1);
    EXPECT_EQ(run.v.outlined, 2);
    ImGui::GetIO().MousePos = ImVec2(width - 1, 1);
    run.frames(2);
    EXPECT_EQ(run.v.outlined, -1);
    EXPECT_TRUE(run.click(*box).hidden);
    ASSERT_EQ(run.v.hiddennodes, (std::vector<char>{0, 0, 1}));
    ImGui::GetIO().MousePos = ImVec2(width - 1, 1);
    run.frames(1);
    const picture hidden = run.pixels();
    run.v.hiddennodes = {1, 1, 0};
    run.frames(1);
    const picture dooronly = run.pixels();
    std::size_t changed = 0, elsewhere = 0;
    for (int y = 0; y < height; ++y)
        for (int x = panelwidth; x < width; ++x)
            if (all.at(x, y) != hidden.at(x, y)) {
                ++changed;
                elsewhere += near(dooronly.at(x, y), background, 0) ? 1 : 0;
            }
    EXPECT_GT(changed, 100u);
    EXPECT_EQ(elsewhere, 0u);
}

// Closing a node in the Nodes tree hides the nodes below it, which stay out of the top level too;
// opening it shows them below it again.
TEST(panel, closednodeshidetheirchildren)
{
    panelrun run;
    ASSERT_TRUE(run.startopen("Nodes"));
    // node 0 'house', with 1 'roof' and 2 'door' below it
    const ImGuiID house = idin(idin(run.window(), 0), "node");
    const auto below = [&](int n) { return idin(idin(house, n), "##shown"); };
    const auto ontop = [&](int n) { return idin(idin(run.window(), n), "##shown"); };
    // the panel's content, a node's row less or more
    const auto height = [&] {
        ImGui::GetIO().MousePos = ImVec2(width - 1, 1);
        run.frames(2);
        return ImGui::FindWindowByName("tavrik-view")->ContentSize.y;
    };
    const float row = ImGui::GetFrameHeightWithSpacing();
    ASSERT_TRUE(run.find(below(2)));
    const float open = height();
    std::optional<ImVec2> node = run.find(house);
    ASSERT_TRUE(node);
    run.click(*node);
    EXPECT_EQ(height(), open - 2 * row) << "the nodes below moved up to the top level";
    EXPECT_TRUE(run.find(ontop(0)));
    run.click(*node);
    EXPECT_EQ(height(), open);
    EXPECT_TRUE(run.find(below(1)));
    EXPECT_TRUE(run.find(below(2)));
}

// The timeline drags the frame to where the pointer is, and says when it is let go.
TEST(panel, timelinedragsetstheframe)
{
    core::result<ds::animfile> a = ds::readanimfile(slidefile({slide{"a", 90}}));
    ASSERT_TRUE(a) << a.error().text;
    panelrun run;
    ASSERT_TRUE(run.start(*loadfixture(programfixture()), {*a}));
    run.frame();
    std::optional<ImVec2> slider = run.find(idin(run.window(), "##frame"));
    ASSERT_TRUE(slider);
    ImGuiIO& io = ImGui::GetIO();
    const float left = 8, right = panelwidth - 8; // the window's padding
    struct dragcase {
        const char* name;
        float x;
        int frame, tolerance;
    };
    const dragcase drags[] = {{"to the end", right + 40, 89, 0},
                              {"to the start", 0, 0, 0},
                              {"to the middle", (left + right) / 2, 45, 2}};
    for (const dragcase& d : drags) {
        SCOPED_TRACE(d.name);
        io.MousePos = *slider;
        run.frames(1);
        io.MouseDown[0] = true;
        run.frames(1);
        io.MousePos = ImVec2(d.x, slider->y);
        panelasks during = run.frames(2);
        EXPECT_NEAR(during.frame, d.frame, d.tolerance);
        EXPECT_FALSE(during.settled);
        run.v.frame = during.frame; // as the window does
        io.MouseDown[0] = false;
        panelasks after = run.frames(1);
        EXPECT_TRUE(after.settled);
        EXPECT_EQ(after.frame, during.frame);
    }
}

// The joint animations are a choice of one or the rest pose; each other animation has a
// checkbox that stops and starts it, apart from another kind's of the same name.
TEST(panel, animationsbykind)
{
    core::result<ds::animfile> slides =
        ds::readanimfile(slidefile({slide{"a", 10}, slide{"b", 12}}));
    ASSERT_TRUE(slides) << slides.error().text;
    core::result<ds::animfile> fade = ds::readanimfile(fadefile("a", "mat1", 90));
    ASSERT_TRUE(fade) << fade.error().text;
    panelrun run;
    ASSERT_TRUE(run.start(*loadfixture(programfixture()), {*slides, *fade}));
    ASSERT_EQ(run.bound[0].joints.size(), 2u);
    ASSERT_EQ(run.bound[0].colours.size(), 1u);
    run.frame();
    const ImGuiID joints = idin(run.window(), "joint");
    std::optional<ImVec2> b = run.find(idin(idin(joints, 1), "b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(run.click(*b).joint, 1);
    std::optional<ImVec2> rest = run.find(idin(joints, "rest pose"));
    ASSERT_TRUE(rest);
    EXPECT_EQ(run.click(*rest).joint, -1);

    std::optional<ImVec2> colour =
        run.find(idin(idin(idin(run.window(), "material colour"), 0), "a"));
    ASSERT_TRUE(colour);
    std::optional<ImVec2> a = run.find(idin(idin(joints, 0), "a"));
    ASSERT_TRUE(a);
    EXPECT_NE(colour->y, a->y);
    EXPECT_TRUE(run.click(*colour).anims);
    EXPECT_EQ(run.p.off, std::vector<char>{1});
    const ds::modelanims stopped = playingonly(run.bound[0], run.p.off);
    EXPECT_TRUE(stopped.colours.empty());
    EXPECT_EQ(stopped.joints.size(), 2u);
    EXPECT_TRUE(run.click(*colour).anims);
    EXPECT_EQ(run.p.off, std::vector<char>{0});
    EXPECT_EQ(playingonly(run.bound[0], run.p.off).colours.size(), 1u);
}

// Each switch's checkbox asks for its key, and shows what the key left: its box changes with
// the setting and comes back with it.
TEST(panel, switchesfollowthekeys)
{
    panelrun run;
    ASSERT_TRUE(run.start(*loadfixture(programfixture())));
    struct switchcase {
        const char* label;
        bool gl::drawsettings::*on;
        char key;
    };
    const switchcase switches[] = {{"textures (T)", &gl::drawsettings::texturing, 't'},
                                   {"vertex colours (C)", &gl::drawsettings::colouring, 'c'},
                                   {"wireframe (W)", &gl::drawsettings::wireframe, 'w'},
                                   {"culling (B)", &gl::drawsettings::culling, 'b'},
                                   {"filtering (F)", &gl::drawsettings::filtering, 'f'},
                                   {"lighting (L)", &gl::drawsettings::lighting, 'l'}};
    run.frame();
    for (const switchcase& c : switches) {
        SCOPED_TRACE(c.label);
        std::optional<ImVec2> box = run.find(idin(run.window(), c.label));
        ASSERT_TRUE(box);
        const ImVec2 square(10 + 8, box->y); // the box at the left of the label
        EXPECT_EQ(run.click(*box).keys, std::string(1, c.key));
        ImGui::GetIO().MousePos = ImVec2(width - 1, 1);
        run.frames(1);
        auto boxpixels = [&] {
            const picture p = run.pixels();
            std::vector<rgba> out;
            for (int y = static_cast<int>(square.y) - 5; y <= static_cast<int>(square.y) + 5; ++y)
                for (int x = 10; x < 26; ++x)
                    out.push_back(p.at(x, y));
            return out;
        };
        const std::vector<rgba> before = boxpixels();
        run.v.settings.*c.on = !(run.v.settings.*c.on); // what the key does
        run.frames(1);
        const std::vector<rgba> flipped = boxpixels();
        EXPECT_NE(flipped, before);
        run.v.settings.*c.on = !(run.v.settings.*c.on);
        run.frames(1);
        EXPECT_EQ(boxpixels(), before);
    }
    std::optional<ImVec2> reset = run.find(idin(run.window(), "reset the view (R)"));
    ASSERT_TRUE(reset);
    EXPECT_EQ(run.click(*reset).keys, "r");
}

// The grid's and the joints' checkboxes ask for their keys and follow what the keys left; the
// save buttons ask for theirs.
TEST(panel, guidesandsavesaskfortheirkeys)
{
    panelrun run;
    ASSERT_TRUE(run.start(*loadfixture(programfixture())));
    run.frame();
    struct guidecase {
        const char* label;
        bool gl::guides::*on;
        char key;
    };
    const guidecase guides[] = {{"grid (G)", &gl::guides::grid, 'g'},
                                {"joints (J)", &gl::guides::joints, 'j'}};
    for (const guidecase& c : guides) {
        SCOPED_TRACE(c.label);
        const ImGuiID id = idin(run.window(), c.label);
        std::optional<ImVec2> box = run.find(id);
        ASSERT_TRUE(box);
        EXPECT_EQ(run.click(*box).keys, std::string(1, c.key));
        EXPECT_FALSE(run.guides.*c.on) << "the panel changed it itself";
        // the box shows what the key left: a ticked one draws its check mark
        ImGui::GetIO().MousePos = ImVec2(width - 1, 1);
        run.frames(1);
        const int off = ImGui::GetDrawData()->TotalVtxCount;
        run.guides.*c.on = true;
        run.frames(1);
        EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, off);
        run.guides.*c.on = false;
    }
    for (auto [label, key] : {std::pair{"save picture (S)", "s"}, {"export glTF (E)", "e"}}) {
        SCOPED_TRACE(label);
        std::optional<ImVec2> button = run.find(idin(run.window(), label));
        ASSERT_TRUE(button);
        EXPECT_EQ(run.click(*button).keys, key);
    }
}

// The View section's alpha 0 checkbox and framing choice ask the window for them; its lights
// change the view's, and go back to the defaults with their button.
TEST(panel, alphazeroframingandlights)
{
    panelrun run;
    ASSERT_TRUE(run.start(*loadfixture(programfixture())));
    run.frame();
    std::optional<ImVec2> edges = run.find(idin(run.window(), "edges at alpha 0"));
    ASSERT_TRUE(edges);
    EXPECT_TRUE(run.click(*edges).alphazero);
    std::optional<ImVec2> rest = run.find(idin(run.window(), "the rest pose"));
    ASSERT_TRUE(rest);
    EXPECT_EQ(run.click(*rest).framing, gl::fit::rest);
    std::optional<ImVec2> lights = run.find(idin(run.window(), "lights"));
    ASSERT_TRUE(lights);
    run.click(*lights);
    run.v.settings.lights[2].colour = glm::ivec3(3);
    std::optional<ImVec2> defaults = run.find(idin(idin(run.window(), "lights"), "default lights"));
    ASSERT_TRUE(defaults);
    run.click(*defaults);
    EXPECT_EQ(run.v.settings.lights, ds::lightset{});
}

// A material's thumbnail keeps its texture's aspect ratio; a click on it shows the texture
// large, every texel a square of a whole number of pixels.
TEST(panel, texturesshownlargeatwholetexels)
{
    panelrun run;
    ASSERT_TRUE(run.startopen("Materials"));
    const int door = 2; // material 2 'door', its texture 8 x 16
    const ImGuiID node = idin(idin(run.window(), door), "material");
    std::optional<ImVec2> at = run.find(node);
    ASSERT_TRUE(at);
    run.click(*at);
    const int t = run.v.s.models[0].materials[door].texture;
    ASSERT_GE(t, 0);
    const ds::scenetexture& tex = run.v.s.textures[static_cast<std::size_t>(t)];
    ASSERT_EQ(tex.img.width, 8);
    ASSERT_EQ(tex.img.height, 16);
    const GLuint name = run.v.texturenames[static_cast<std::size_t>(t)];
    ImGui::GetIO().MousePos = ImVec2(width - 1, 1);
    run.frames(1);
    const rect thumb = drawnwith(name);
    EXPECT_FLOAT_EQ((thumb.x1 - thumb.x0) * 2, thumb.y1 - thumb.y0);
    run.click(ImVec2((thumb.x0 + thumb.x1) / 2, (thumb.y0 + thumb.y1) / 2));
    EXPECT_EQ(run.p.texture, t);
    ImGui::GetIO().MousePos = ImVec2(width - 1, 1);
    run.frames(1);
    const rect big = drawnwith(name);
    const float zoom = (big.x1 - big.x0) / 8;
    EXPECT_EQ(zoom, std::floor(zoom));
    EXPECT_GT(zoom, 8);
    EXPECT_EQ(big.y1 - big.y0, 16 * zoom);
    const picture p = run.pixels();
    std::size_t wrong = 0;
    const int z = static_cast<int>(zoom);
    for (int y = 0; y < 16 * z; ++y)
        for (int x = 0; x < 8 * z; ++x) {
            const rgba want = tex.img.texels[static_cast<std::size_t>(y / z * 8 + x / z)];
            const rgba got = p.at(static_cast<int>(big.x0) + x, static_cast<int>(big.y0) + y);
            if (want.a == 255 && !near(got, want, 1)) ++wrong;
        }
    EXPECT_EQ(wrong, 0u);

    const ImGuiWindow* window = ImGui::FindWindowByName("###texture");
    ASSERT_TRUE(window);
    std::optional<ImVec2> save = run.find(idin(window->ID, "save (X)"), true);
    ASSERT_TRUE(save);
    EXPECT_EQ(run.click(*save).keys, "x");
}
