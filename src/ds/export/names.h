// Names and file names as the glTF export writes them.
#pragma once

#include <string>

namespace tavrik::ds
{

// The file's name bytes as UTF-8, bytes above 0x7F read as Latin-1.
std::string utf8name(const std::string& bytes);
// A relative file name as a URI reference: every byte but unreserved characters
// percent-encoded.
std::string urireference(const std::string& name);
// A name with every character but letters, digits, '-' and '_' made '_', for a file name.
std::string safefilename(const std::string& name);

} // namespace tavrik::ds
