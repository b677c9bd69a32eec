// Text from a file shown on one line of a program's output; used by every program's lines and by
// the JSON documents of tavrik-files and tavrik-scene.
#pragma once

#include <string>
#include <string_view>

namespace tavrik::core
{

// Control bytes, DEL and the C1 controls as \xNN, so that a damaged name cannot break a line or
// drive the terminal: a C1 control is a byte 0x80 to 0x9F that is not part of a UTF-8 character,
// or the UTF-8 of U+0080 to U+009F (both of its bytes shown). Other bytes above 0x7E stay (names
// in UTF-8 or another code page keep theirs) unless `keephigh` is false.
std::string printable(std::string_view text, bool keephigh = true);

// A JSON document's text, valid UTF-8, with DEL and U+0080 to U+009F in its strings as \u007f and
// \u0080 to \u009f, as the C0 controls already are: a reader gets the same strings.
std::string printablejson(std::string_view json);

} // namespace tavrik::core
