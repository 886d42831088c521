// The built-in shaders: the names the game's materials use, what each draws like, and names the
// catalogue does not know.
#include <gtest/gtest.h>

#include "platform/render/Material.h"

namespace {

using platform::BlendMode;
using platform::Shader;

// Looks shaders up by name and checks the traits each reports: lit, blend mode and image effect. A
// table covers known names; the second test passes unknown ones to Shader::Find, which must return
// null, and to a Material, which must still get a shader.
TEST(ShaderCatalogue, NamesTheGameUsesAreFoundWithTheirDrawingKind) {
    struct Case {
        const char* name;
        bool lit;
        BlendMode blend;
        bool imageEffect;
    } cases[] = {
        {"Diffuse", true, BlendMode::Opaque, false},
        {"VertexLit", true, BlendMode::Opaque, false},
        {"UI/Default", false, BlendMode::Alpha, false},
        {"PostEffect/Drawing_Crosshatch", false, BlendMode::Opaque, true},
        {"Lit", true, BlendMode::Opaque, false},
        {"Particles/Additive", false, BlendMode::Additive, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Shader::Find(c.name);
        // Leaves the whole test before the null is dereferenced, so the cases after a missing name
        // do not run.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name(), c.name);
        EXPECT_EQ(s->lit(), c.lit);
        EXPECT_EQ(s->blend(), c.blend);
        EXPECT_EQ(s->isImageEffect(), c.imageEffect);
    }
}

TEST(ShaderCatalogue, UnknownNamesFindNothingAndMaterialsFallBackToLit) {
    // "Diffuse" alone is known; the path in front is not stripped.
    EXPECT_EQ(Shader::Find("Legacy Shaders/Diffuse"), nullptr);
    EXPECT_EQ(Shader::Find("diffuse"), nullptr);  // names are exact
    platform::Material m(Shader::Find("Legacy Shaders/Diffuse"));
    ASSERT_NE(m.shader(), nullptr);
    EXPECT_EQ(m.shader()->name(), "Lit");
}

}  // namespace
