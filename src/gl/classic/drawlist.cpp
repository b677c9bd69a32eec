// The display-list interpreter: DS packed geometry commands to immediate-mode OpenGL.
#include "gl/classic/drawlist.h"

#include <GL/gl.h>

#include <array>

#include "classic/state.h"

namespace tavrik::gl
{

namespace
{

// The list's whole 32-bit words; a trailing part-word is not part of the list.
struct listreader {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;

    std::size_t wordsleft() const
    {
        return (data.size() - pos) / 4;
    }
    std::uint32_t next()
    {
        const std::uint8_t* p = data.data() + pos;
        pos += 4;
        return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
    }
};

// bits [shift, shift + n) of w as a two's-complement number
int signedbits(std::uint32_t w, int shift, int n)
{
    const int v = int((w >> shift) & ((1u << n) - 1));
    return v >= (1 << (n - 1)) ? v - (1 << n) : v;
}

// that field divided by `divisor` in double precision, stored as a float
float scaled(std::uint32_t w, int shift, int n, double divisor)
{
    return float(signedbits(w, shift, n) / divisor);
}

// parameter words of each command code; -1 for the codes that stop a list
constexpr std::array<int, 256> paramcounts = [] {
    std::array<int, 256> n{};
    n.fill(-1);
    n[0x00] = n[0x41] = 0;
    for (int code : {0x14, 0x20, 0x21, 0x22, 0x24, 0x25, 0x26, 0x27, 0x28, 0x40})
        n[code] = 1;
    n[0x23] = 2;
    n[0x1B] = 3;
    return n;
}();

// a 5-bit colour component divided by 31, as glColor3f receives it
constexpr std::array<float, 32> fifths = [] {
    std::array<float, 32> f{};
    for (int i = 0; i < 32; ++i)
        f[i] = float(i / 31.0);
    return f;
}();

// Makes `slot` current as a Restore does; false for an index that names no slot.
bool restoreslot(classic::viewerstate& v, int slot)
{
    if (slot != -1 && !classic::isslot(slot)) return false;
    v.curslot = slot;
    if (slot != -1) v.curmatrix = v.matrixstack[slot];
    return true;
}

void emit(const classic::viewerstate& v, const classic::vec3& r)
{
    classic::vec3 p = r;
    if (v.curslot != -1) classic::transformpoint(p, v.curmatrix, r);
    const float xyz[3] = {p.x, p.y, p.z};
    glVertex3fv(xyz);
}

struct liststate {
    classic::vec3 reg;
    int groups = 0;    // lowered at every End; below zero stops the list in vertex mode
    bool open = false; // a glBegin without its glEnd yet
};

enum class step { next, done, stop };

step runcommand(classic::viewerstate& v, int code, listreader& in, liststate& st)
{
    const int params = paramcounts[code];
    if (params < 0 || std::size_t(params) > in.wordsleft()) return step::stop;
    switch (code) {
    case 0x14:
        return restoreslot(v, int(in.next())) ? step::next : step::stop;
    case 0x1B: {
        const float x = float(int(in.next()) / 4096.0);
        const float y = float(int(in.next()) / 4096.0);
        const float z = float(int(in.next()) / 4096.0);
        classic::matscale(v.curmatrix, x, y, z);
        return step::next;
    }
    case 0x20: {
        const std::uint32_t w = in.next();
        if (v.colouring) glColor3f(fifths[w & 31], fifths[w >> 5 & 31], fifths[w >> 10 & 31]);
        return step::next;
    }
    case 0x21: {
        const std::uint32_t w = in.next();
        glNormal3f(scaled(w, 0, 10, 512), scaled(w, 10, 10, 512), scaled(w, 20, 10, 512));
        return step::next;
    }
    case 0x22: {
        const std::uint32_t w = in.next();
        glTexCoord2f(scaled(w, 0, 16, 16), scaled(w, 16, 16, 16));
        return step::next;
    }
    case 0x23: {
        const std::uint32_t w0 = in.next(), w1 = in.next();
        st.reg = {scaled(w0, 0, 16, 4096), scaled(w0, 16, 16, 4096), scaled(w1, 0, 16, 4096)};
        break;
    }
    case 0x24: {
        const std::uint32_t w = in.next();
        st.reg = {scaled(w, 0, 10, 64), scaled(w, 10, 10, 64), scaled(w, 20, 10, 64)};
        break;
    }
    case 0x25: {
        const std::uint32_t w = in.next();
        st.reg.x = scaled(w, 0, 16, 4096);
        st.reg.y = scaled(w, 16, 16, 4096);
        break;
    }
    case 0x26: {
        const std::uint32_t w = in.next();
        st.reg.x = scaled(w, 0, 16, 4096);
        st.reg.z = scaled(w, 16, 16, 4096);
        break;
    }
    case 0x27: {
        const std::uint32_t w = in.next();
        st.reg.y = scaled(w, 0, 16, 4096);
        st.reg.z = scaled(w, 16, 16, 4096);
        break;
    }
    case 0x28: {
        const std::uint32_t w = in.next();
        st.reg.x += scaled(w, 0, 10, 4096);
        st.reg.y += scaled(w, 10, 10, 4096);
        st.reg.z += scaled(w, 20, 10, 4096);
        break;
    }
    case 0x40: {
        static constexpr GLenum primitives[] = {GL_TRIANGLES, GL_QUADS, GL_TRIANGLE_STRIP,
                                                GL_QUAD_STRIP};
        const std::uint32_t w = in.next();
        if (w > 3) return step::stop;
        // a Begin inside an open group starts a new group: OpenGL refuses nested glBegin
        if (st.open) glEnd();
        glBegin(primitives[w]);
        st.open = true;
        return step::next;
    }
    case 0x41:
        if (st.open) glEnd();
        st.open = false;
        --st.groups;
        return st.groups < 0 && v.vertexmode ? step::done : step::next;
    default: // 0x00, no operation
        return step::next;
    }
    emit(v, st.reg);
    return step::next;
}

} // namespace

int drawlist(classic::viewerstate& v, std::span<const std::uint8_t> data)
{
    liststate st;
    st.groups = v.curvertex;
    if (!restoreslot(v, v.curslot)) return 0;
    listreader in{data};
    step s = step::next;
    // Commands after the last parameter word still run when they need no parameters,
    // so that an End in the final packed word closes its group.
    while (s == step::next && in.wordsleft() > 0) {
        const std::uint32_t packed = in.next();
        for (int i = 0; i < 4 && s == step::next; ++i)
            s = runcommand(v, int(packed >> (8 * i) & 0xFF), in, st);
    }
    if (st.open) glEnd();
    return s == step::stop ? 0 : 1;
}

} // namespace tavrik::gl
