// The render command decoder: polygon materials and slots, object parents and stack slots.
#include "classic/decodecode.h"

#include "core/trace.h"

namespace tavrik::classic
{

using core::trace;
using core::traceflush;

namespace
{

// One unknown code ends decoding; an interactive run pauses on it first.
bool rejectcode(std::size_t pos, int code, const dumpto& d)
{
    trace(d.out, "DEBUG: %08x: decodecode: unknown code %02x.\n", static_cast<unsigned>(pos),
          static_cast<unsigned>(code));
    // The line must be visible before ask, which may wait for the user.
    traceflush(d.out);
    // Calling an empty std::function throws, so the test is needed for runs with nobody to ask.
    if (d.ask) d.ask();
    return false;
}

bool isslot(int slot)
{
    return slot >= 0 && slot < core::slotcount;
}

} // namespace

// Runs the commands in file order, with curslot as the state carried between them: it holds the
// matrix slot that the next polygon command records. The objects, materials and polygons must
// already be sized, because indexes are checked against those arrays, and s.overrun must be false
// on entry, because params reports failure from it.
bool decodecode(core::bytestream& s, std::size_t start, std::size_t end, modelinfo& m,
                const dumpto& d)
{
    int curslot = 0;
    bool bracket = false;
    trace(d.out, "DEBUG: codeoffset = %08x\n", static_cast<unsigned>(start));
    seekto(s, start);
    while (s.pos < end) {
        std::size_t pos = s.pos;
        int code = readbyte(s);
        int p[8] = {}; // the longest command, 0x09, has eight parameter bytes
        auto params = [&](int n) {
            for (int i = 0; i < n; ++i)
                p[i] = readbyte(s);
            return !s.overrun;
        };
        switch (code) {
        case 0x01:
            return true;
        case 0x02:
            if (!params(2)) return false;
            break;
        case 0x03:
            // The slot is checked before it is kept, so curslot is a valid slot index at every
            // polygon command.
            if (!params(1) || !isslot(p[0])) return false;
            curslot = p[0];
            break;
        case 0x04:
        case 0x24:
        case 0x44: {
            if (!params(3)) return false;
            // After params succeeds each value is 0..255, so the cast cannot turn a negative
            // number into a large index.
            if (static_cast<std::size_t>(p[0]) >= m.mats.size()) return false;
            if (static_cast<std::size_t>(p[2]) >= m.polys.size()) return false;
            polyinfo& poly = m.polys[p[2]];
            poly.matid = p[0];
            poly.slot = curslot;
            break;
        }
        case 0x06:
        case 0x26:
        case 0x46:
        case 0x66: {
            // The code decides how many bytes follow: three for 0x06, four for 0x26 and 0x46, five
            // for 0x66. The fourth byte is a store slot for 0x26 and 0x66 but a restore slot for
            // 0x46. For example, 66 02 01 00 05 03 gives object 2 parent 1, store slot 5 and
            // restore slot 3, and leaves curslot at 5.
            int n = code == 0x06 ? 3 : code == 0x66 ? 5 : 4;
            if (!params(n)) return false;
            if (static_cast<std::size_t>(p[0]) >= m.objs.size()) return false;
            int store = code == 0x26 || code == 0x66 ? p[3] : -1;
            int restore = code == 0x46 ? p[3] : code == 0x66 ? p[4] : -1;
            // The parameters are 0..255 here, so -1 can only mean that this code carries no such
            // slot.
            if ((store != -1 && !isslot(store)) || (restore != -1 && !isslot(restore)))
                return false;
            objinfo& obj = m.objs[p[0]];
            obj.parent = p[1];
            obj.storeslot = store;
            obj.restoreslot = restore;
            if (code == 0x26 || code == 0x66) curslot = store;
            if (code == 0x46) curslot = restore;
            break;
        }
        case 0x07:
        case 0x08:
            if (!params(1)) return false;
            break;
        case 0x09:
            if (!params(8)) return false;
            trace(d.out, "DEBUG: %08x: %02x\n", static_cast<unsigned>(pos),
                  static_cast<unsigned>(code));
            break;
        case 0x0B:
            // An unpaired 0x0B or 0x2B is only reported; decoding continues.
            if (bracket)
                trace(d.out, "DEBUG: %08x: previous 0x0b not ended.", static_cast<unsigned>(pos));
            bracket = true;
            break;
        case 0x2B:
            if (!bracket)
                trace(d.out, "DEBUG: %08x: previous 0x0b already ended.",
                      static_cast<unsigned>(pos));
            bracket = false;
            break;
        default:
            return rejectcode(pos, code, d);
        }
    }
    // A stream that reaches end without the 0x01 command is accepted too.
    return true;
}

} // namespace tavrik::classic
