#include "platform/ui/Text.h"

#include "platform/ui/RectTransform.h"

namespace platform {

Font& Text::usedFont() const { return font_ ? *font_ : *Font::Default(); }

int Text::FittedSize() const { return fontSize; }

void Text::PopulateMesh(UiMesh&) const {}

const Texture2D* Text::mainTexture() const { return usedFont().atlas(); }

float Text::preferredWidth() const { return 0.0f; }
float Text::preferredHeight() const { return 0.0f; }

}  // namespace platform
