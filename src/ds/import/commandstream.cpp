// The stream as a list of events (a node placed, a draw made), the slots' contents, and the
// commands each event takes. A slot to give up is the one whose matrix is needed again the
// latest (or never), as the event list tells.
#include "ds/import/commandstream.h"

#include <algorithm>
#include <array>
#include <climits>

namespace tavrik::ds
{

namespace
{

constexpr int slotcount = core::slotcount;
constexpr int never = INT_MAX;

struct event {
    bool draw = false;
    int index = 0; // the node placed or the draw made
};

struct planner {
    const modelrecord& m;
    const int nodes;
    std::vector<int> order; // the nodes, parents before children
    std::vector<std::vector<int>> children;
    std::vector<event> events;
    // the values a slot may hold: node n's matrix is value n, the blend of model matrix k
    // value nodes + k; for each, the events that need it, in order
    std::vector<std::vector<int>> uses;
    std::array<int, slotcount> held;     // the value each slot holds; -1: none
    std::array<int, slotcount> guards{}; // held for the command being made
    std::array<bool, slotcount> pinned{};
    std::array<bool, slotcount> everused{};
    std::vector<int> slotof; // per value; -1: in no slot
    int cur = -1;            // the node whose matrix the current one is; -1: none known
    int top = -1;            // the highest slot used
    int visnode = -1;        // what the last visibility command said
    bool visible = true;
    std::vector<int> drawsof, drawn;         // per material: its draws, and those made so far
    std::vector<std::vector<int>> drawslots; // as streamplan::slots
    bytes out;
    std::optional<core::diagnostic> failed;

    explicit planner(const modelrecord& model)
        : m(model), nodes(int(model.nodes.size())), children(model.nodes.size()),
          slotof(model.nodes.size() + model.matrices.size(), -1), drawsof(model.materials.size()),
          drawn(model.materials.size())
    {
        held.fill(-1);
    }

    int parent(int n) const
    {
        return m.nodes[std::size_t(n)].parent;
    }
    int root() const
    {
        return order.front();
    }

    int valueof(int matrix) const
    {
        const skinmatrix& k = m.matrices[std::size_t(matrix)];
        return k.terms.size() == 1 ? k.terms[0].first : nodes + matrix;
    }

    void fail(std::string text)
    {
        if (!failed) failed = core::failure(std::move(text));
    }

    int nextuse(int value, int t) const
    {
        const std::vector<int>& u = uses[std::size_t(value)];
        auto at = std::upper_bound(u.begin(), u.end(), t);
        return at == u.end() ? never : *at;
    }

    // The matrices a skinned draw's vertices name, each once, in their order.
    std::vector<int> matricesof(const drawrecord& d) const
    {
        std::vector<int> out;
        for (const listgroup& g : m.polygons[std::size_t(d.polygon)].groups)
            for (const listvertex& v : g.vertices)
                if (v.matrix >= 0 && std::find(out.begin(), out.end(), v.matrix) == out.end())
                    out.push_back(v.matrix);
        return out;
    }

    bool buildorder();
    void buildevents();
    void builduses();
    bool needslot(int n, int t) const;
    int alloc(int t, int value);
    int freeslot(int value) const;
    bool draws(int n) const;
    void hold(int slot, int value);
    int ensure(int value, int t);
    void emitnode(int n, int store, int restore);
    void emitvisibility(int node);
    void emitmaterial(int material, int polygon);
    void place(int n, int t);
    std::size_t drawrigid(std::size_t at);
    void drawskinned(int t);
};

bool planner::buildorder()
{
    int roots = 0;
    for (int n = 0; n < nodes; ++n) {
        const int p = parent(n);
        if (p < 0) {
            ++roots;
            order.push_back(n);
        } else if (p < nodes && p != n) {
            children[std::size_t(p)].push_back(n);
        }
    }
    if (nodes == 0) {
        fail("it has no node");
        return false;
    }
    if (roots != 1) {
        fail("it has " + std::to_string(roots) + " top nodes: a model's nodes hang from one");
        return false;
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::vector<int>& c = children[std::size_t(order[k])];
        order.insert(order.begin() + std::ptrdiff_t(k) + 1, c.begin(), c.end());
    }
    if (order.size() != m.nodes.size()) {
        fail("its nodes do not all hang from its top node");
        return false;
    }
    return true;
}

void planner::buildevents()
{
    std::vector<int> position(m.nodes.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        position[std::size_t(order[k])] = int(k);
    std::size_t placed = 0;
    auto placeupto = [&](int n) {
        while (placed < order.size() && int(placed) <= position[std::size_t(n)])
            events.push_back({false, order[placed++]});
    };
    for (std::size_t d = 0; d < m.draws.size(); ++d) {
        const drawrecord& draw = m.draws[d];
        if (draw.node >= 0)
            placeupto(draw.node);
        else
            for (int k : matricesof(draw))
                for (const auto& [node, weight] : m.matrices[std::size_t(k)].terms)
                    placeupto(node);
        events.push_back({true, int(d)});
    }
    placeupto(order.back());
}

void planner::builduses()
{
    uses.assign(slotof.size(), {});
    auto use = [&](int value, int t) {
        std::vector<int>& u = uses[std::size_t(value)];
        if (u.empty() || u.back() != t) u.push_back(t);
    };
    for (std::size_t t = 0; t < events.size(); ++t) {
        const event& e = events[t];
        if (!e.draw) {
            if (parent(e.index) >= 0) use(parent(e.index), int(t));
            continue;
        }
        const drawrecord& d = m.draws[std::size_t(e.index)];
        if (d.node >= 0) {
            use(d.node, int(t));
            continue;
        }
        for (int k : matricesof(d)) {
            use(valueof(k), int(t));
            for (const auto& [node, weight] : m.matrices[std::size_t(k)].terms)
                use(node, int(t));
        }
    }
}

// True when node n, placed at event t, is needed after the events that find it current: its
// own rigid draws right after it and then the placing of one of its children.
bool planner::needslot(int n, int t) const
{
    int u = t + 1;
    for (; u < int(events.size()); ++u) {
        const event& e = events[std::size_t(u)];
        if (e.draw && m.draws[std::size_t(e.index)].node == n) continue;
        if (!e.draw && parent(e.index) == n) ++u;
        break;
    }
    return nextuse(n, u - 1) != never;
}

// A free slot for `value`: the one of its own number when a node's and never used, else the
// first never used, else the first free (the DS's converter keeps a node in the slot of its
// number, and tavrik's reading of the stream keeps one slot per node).
int planner::freeslot(int value) const
{
    if (value < slotcount && held[std::size_t(value)] < 0 && !everused[std::size_t(value)] &&
        value < nodes)
        return value;
    for (int s = 0; s < slotcount; ++s)
        if (held[std::size_t(s)] < 0 && !everused[std::size_t(s)]) return s;
    for (int s = 0; s < slotcount; ++s)
        if (held[std::size_t(s)] < 0) return s;
    return -1;
}

bool planner::draws(int n) const
{
    return std::any_of(m.draws.begin(), m.draws.end(),
                       [&](const drawrecord& d) { return d.node == n; });
}

int planner::alloc(int t, int value)
{
    if (const int s = freeslot(value); s >= 0) return s;
    int best = -1, latest = -1;
    for (int s = 0; s < slotcount; ++s) {
        if (pinned[std::size_t(s)] || guards[std::size_t(s)]) continue;
        const int next = nextuse(held[std::size_t(s)], t);
        if (next > latest) {
            latest = next;
            best = s;
        }
    }
    if (best >= 0) {
        slotof[std::size_t(held[std::size_t(best)])] = -1;
        held[std::size_t(best)] = -1;
    }
    return best;
}

void planner::hold(int slot, int value)
{
    if (slot < 0) return;
    held[std::size_t(slot)] = value;
    everused[std::size_t(slot)] = true;
    slotof[std::size_t(value)] = slot;
    top = std::max(top, slot);
}

void planner::emitnode(int n, int store, int restore)
{
    const noderecord& node = m.nodes[std::size_t(n)];
    const bool board = node.board != billboard::none;
    const bool rule = m.scalingrule == 1;
    bool compensated = false; // a child takes this node's scale only in its translation
    for (int c : children[std::size_t(n)])
        compensated = compensated || m.nodes[std::size_t(c)].compensate;
    const int attrs = (rule && node.compensate ? 1 : 0) | (rule && compensated ? 2 : 0);
    const bool stored = store >= 0 && !board;
    put8(out, 0x06 | (stored ? 0x20 : 0) | (restore >= 0 ? 0x40 : 0));
    put8(out, std::size_t(n));
    put8(out, std::size_t(node.parent < 0 ? n : node.parent));
    put8(out, std::size_t(attrs));
    if (stored) put8(out, std::size_t(store));
    if (restore >= 0) put8(out, std::size_t(restore));
    if (board) {
        put8(out, (node.board == billboard::full ? 0x07 : 0x08) | (store >= 0 ? 0x20 : 0));
        put8(out, std::size_t(n));
        if (store >= 0) put8(out, std::size_t(store));
    }
    hold(store, n);
    cur = n;
}

// The matrix `value` in a slot at event t, made where no slot holds it; -1 when no slot is left.
int planner::ensure(int value, int t)
{
    if (slotof[std::size_t(value)] >= 0) return slotof[std::size_t(value)];
    if (value < nodes) {
        const int p = parent(value);
        if (p < 0) return -1; // the root is kept from the start when anything needs it
        const int sp = ensure(p, t);
        if (sp < 0) return -1;
        ++guards[std::size_t(sp)];
        const int s = alloc(t, value);
        if (s >= 0) emitnode(value, s, cur == p ? -1 : sp);
        --guards[std::size_t(sp)];
        return s;
    }
    const skinmatrix& k = m.matrices[std::size_t(value - nodes)];
    std::vector<int> from;
    for (const auto& [node, weight] : k.terms) {
        const int s = ensure(node, t);
        if (s < 0) break;
        ++guards[std::size_t(s)];
        from.push_back(s);
    }
    const int s = from.size() == k.terms.size() ? alloc(t, value) : -1;
    if (s >= 0) {
        put8(out, 0x09);
        put8(out, std::size_t(s));
        put8(out, k.terms.size());
        for (std::size_t i = 0; i < k.terms.size(); ++i) {
            put8(out, std::size_t(from[i]));
            put8(out, std::size_t(k.terms[i].first));
            put8(out, std::size_t(k.terms[i].second));
        }
        hold(s, value);
    }
    for (int f : from)
        --guards[std::size_t(f)];
    return s;
}

void planner::emitvisibility(int node)
{
    const bool shown = m.nodes[std::size_t(node)].visible;
    if (node == visnode && shown == visible) return;
    put8(out, 0x02);
    put8(out, std::size_t(node));
    put8(out, shown ? 1 : 0);
    visnode = node;
    visible = shown;
}

// 0x24 at the first draw of a material drawn again, 0x44 at the later ones, 0x04 for one draw.
void planner::emitmaterial(int material, int polygon)
{
    const std::size_t k = std::size_t(material);
    const int code = drawsof[k] == 1 ? 0x04 : drawn[k] == 0 ? 0x24 : 0x44;
    ++drawn[k];
    put8(out, std::size_t(code));
    put8(out, k);
    put8(out, 0x05);
    put8(out, std::size_t(polygon));
}

void planner::place(int n, int t)
{
    if (parent(n) < 0) {
        const int store = nodes > 1 || needslot(n, t) ? alloc(t, n) : -1;
        emitnode(n, store, -1);
        if (store >= 0) pinned[std::size_t(store)] = true;
        return;
    }
    const int p = parent(n);
    int restore = -1;
    if (cur != p) {
        restore = ensure(p, t);
        if (restore < 0)
            return fail("node '" + m.nodes[std::size_t(n)].name +
                        "': the matrix stack has no slot left for its parent");
        if (cur == p) restore = -1; // made again just now
    }
    if (restore >= 0) ++guards[std::size_t(restore)];
    // without a slot it is made again later; one that draws takes a free slot all the same,
    // as the DS's converter stores it, so that its draws name its slot
    const bool board = m.nodes[std::size_t(n)].board != billboard::none; // stored by 0x27
    const int store = needslot(n, t) ? alloc(t, n) : draws(n) && !board ? freeslot(n) : -1;
    if (restore >= 0) --guards[std::size_t(restore)];
    emitnode(n, store, restore);
}

// The rigid draws from event `at` on that one node makes under one visibility, between one
// position scale command and its inverse; gives the event after them.
std::size_t planner::drawrigid(std::size_t at)
{
    const drawrecord& first = m.draws[std::size_t(events[at].index)];
    const int n = first.node;
    const int vis = first.visnode >= 0 ? first.visnode : n;
    if (cur != n) {
        if (slotof[std::size_t(n)] >= 0) {
            put8(out, 0x03);
            put8(out, std::size_t(slotof[std::size_t(n)]));
            cur = n;
        } else if (ensure(n, int(at)) < 0) {
            fail("node '" + m.nodes[std::size_t(n)].name +
                 "': the matrix stack has no slot left to draw it");
            return events.size();
        }
    }
    emitvisibility(vis);
    put8(out, 0x0B);
    std::size_t e = at;
    for (; e < events.size() && events[e].draw; ++e) {
        const drawrecord& d = m.draws[std::size_t(events[e].index)];
        if (d.node != n || (d.visnode >= 0 ? d.visnode : n) != vis) break;
        emitmaterial(d.material, d.polygon);
    }
    put8(out, 0x2B);
    return e;
}

void planner::drawskinned(int t)
{
    const int index = events[std::size_t(t)].index;
    const drawrecord& d = m.draws[std::size_t(index)];
    std::vector<int>& slots = drawslots[std::size_t(index)];
    slots.assign(m.matrices.size(), -1);
    const std::vector<int> used = matricesof(d);
    std::vector<int> guarded;
    for (int k : used) {
        const int s = ensure(valueof(k), t);
        if (s < 0) {
            int blends = 0;
            for (int u : used)
                blends += m.matrices[std::size_t(u)].terms.size() > 1;
            fail("polygon '" + m.polygons[std::size_t(d.polygon)].name + "' is drawn by " +
                 std::to_string(used.size()) + " matrices at once (" +
                 std::to_string(int(used.size()) - blends) + " joints, " + std::to_string(blends) +
                 " blends), with the joints its blends need: the DS's matrix stack holds " +
                 std::to_string(slotcount) + ", one of them kept for the root");
            break;
        }
        ++guards[std::size_t(s)];
        guarded.push_back(s);
        slots[std::size_t(k)] = s;
    }
    for (int s : guarded)
        --guards[std::size_t(s)];
    if (failed) return;
    emitvisibility(d.visnode >= 0 ? d.visnode : root());
    emitmaterial(d.material, d.polygon);
    cur = -1; // the list's restores leave the current matrix as they please
}

} // namespace

core::result<streamplan> planstream(const modelrecord& m)
{
    planner p(m);
    if (!p.buildorder()) return *p.failed;
    p.buildevents();
    p.builduses();
    p.drawslots.assign(m.draws.size(), {});
    for (const drawrecord& d : m.draws)
        ++p.drawsof[std::size_t(d.material)];
    for (std::size_t t = 0; t < p.events.size() && !p.failed;) {
        const event& e = p.events[t];
        if (!e.draw) {
            p.place(e.index, int(t));
            ++t;
        } else if (m.draws[std::size_t(e.index)].node >= 0) {
            t = p.drawrigid(t);
        } else {
            p.drawskinned(int(t));
            ++t;
        }
    }
    if (p.failed) return *p.failed;
    put8(p.out, 0x01);
    padto(p.out, 4);
    streamplan plan;
    plan.stream = std::move(p.out);
    plan.slots = std::move(p.drawslots);
    plan.unused = p.top + 1;
    return plan;
}

} // namespace tavrik::ds
