#pragma once
// Font files read through FreeType. The only place FreeType is seen; the interface toolkit asks for
// a FontSource by path.
#include <memory>
#include <string>

#include "platform/ui/Font.h"

namespace platform {

// Null, with the reason in `error`, when the file is missing or is no font.
std::unique_ptr<FontSource> OpenFreeTypeFont(const std::string& path, std::string* error);

}  // namespace platform
