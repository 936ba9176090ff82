#pragma once
// Font choice for toolkits that draw a string in one font without falling
// back per glyph: the installed font family that has every character.
#include <string>

namespace platform {
// The family of the sans-serif font fontconfig ranks best for a UTF-8 text
// among those that hold a glyph for each of its characters; empty when no
// installed font covers them all or the text is not UTF-8.
std::string fontFamilyCovering(const char* utf8Text);
}  // namespace platform
