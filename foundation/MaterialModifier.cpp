/*
 * Writes the emission colour and map of each listed material; any non-zero state counts as on, and
 * an entry without a material is skipped.
 */
#include "foundation/MaterialModifier.h"

void MaterialInfo::Toggle(int state) const {
    if (!mat) return;
    if (state != 0) {
        mat->SetColor("_EmissionColor", col);
        mat->SetTexture("_EmissionMap", tex);
    } else {
        mat->SetColor("_EmissionColor", platform::Color(0.0f, 0.0f, 0.0f, 1.0f));
        mat->SetTexture("_EmissionMap", nullptr);
    }
}

void MaterialModifier::Toggle(int state) {
    for (const MaterialInfo& info : Mats) info.Toggle(state);
}
