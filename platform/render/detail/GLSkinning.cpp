/*
 * Draws bone-deformed meshes in a lit pass and in a depth pass. Both passes call Upload, which
 * finds or builds the GPU copy for a mesh's content; Build flattens the mesh, makes two coarser
 * levels and cuts each level into parts that fit the shader's bone array. DrawParts then sends one
 * palette and one draw call per part. Draw records the bone matrices it used, and DrawDepth takes
 * them back through PosesOf, so NewFrame has to run before a frame's first Draw. Purge gives up
 * the copies of meshes that have died, with skins_ counting how many meshes use each copy.
 */
#include "platform/render/detail/GLSkinning.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/detail/GLProgram.h"

namespace platform {

namespace {

// The scene's lighting and fog on the vertex after the bones have moved it. Vertex colours carry
// the body's own colours; their alpha names a region (skin, shirt, trousers, shoes, hair) whose
// colour the material may set instead, so one body dresses many people.
const char* kSkinVSHead = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aBones;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in vec4 aColor;
uniform mat4 uBones[32];
uniform mat4 uViewProj;
uniform vec4 uColor;
uniform vec4 uRegionColor[8];
out vec2 vUV;
out vec4 vColor;
)";
// A mesh whose vertices take at most two bones reads two matrices a vertex, not four: the other
// two weigh nothing, so the sum is the same.
const char* kSkinVSBody = R"(void main() {
#ifdef TWO_BONES
    mat4 skin = uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y;
#else
    mat4 skin = uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y +
                uBones[int(aBones.z)] * aWeights.z + uBones[int(aBones.w)] * aWeights.w;
#endif
    vec4 w = skin * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(skin) * aNormal + vec3(1e-8));
    Shade(n, w.xyz);
    int region = int(aColor.a * 8.0 + 0.5) & 7;
    vec3 c = uRegionColor[region].w > 0.5 ? uRegionColor[region].rgb : aColor.rgb;
    vColor = vec4(ToLinear(c * uColor.rgb), uColor.a);
    vUV = vec2(0.0);
    gl_Position = uViewProj * w;
}
)";

// DrawDepth puts the #version line and, if wanted, the TWO_BONES define in front of this text, so
// it must not carry a #version itself. The weighted bone sum has to stay the same as in
// kSkinVSBody, or a shadow would no longer match the pose of its body.
const char* kSkinDepthVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aBones;
layout(location = 4) in vec4 aWeights;
uniform mat4 uBones[32];
uniform mat4 uViewProj;
void main() {
#ifdef TWO_BONES
    mat4 skin = uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y;
#else
    mat4 skin = uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y +
                uBones[int(aBones.z)] * aWeights.z + uBones[int(aBones.w)] * aWeights.w;
#endif
    gl_Position = uViewProj * (skin * vec4(aPos, 1.0));
}
)";
// Handed to the linker as it stands, hence its own #version line. The empty main is enough because
// depth is written without any colour output.
const char* kSkinDepthFS = R"(#version 330 core
void main() {}
)";

// The material colours of the regions, by region number (0: none).
const char* const kRegionColorNames[] = {nullptr, "_SkinColor", "_ShirtColor", "_TrousersColor", "_ShoesColor", "_HairColor"};

// The four (bone, weight) pairs of a vertex, bad indices dropped and weights summing to one.
struct Influence {
    int bone[4];
    float weight[4];
};
// A pair is dropped when its bone is out of range or its weight is not above zero; the negated
// test also catches NaN. With 4 bones, weights 0.5, 0.3 and 0.2 on bones 0, 1 and 9 lose the last
// pair, sum to 0.8 and become 0.625 and 0.375. Pairs keep their slots, so gaps between them can
// remain.
Influence InfluenceOf(const BoneWeight& w, int boneCount) {
    Influence in{{w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3}, {w.weight0, w.weight1, w.weight2, w.weight3}};
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) {
        if (in.bone[i] < 0 || in.bone[i] >= boneCount || !(in.weight[i] > 0.0f)) in.bone[i] = 0, in.weight[i] = 0.0f;
        sum += in.weight[i];
    }
    // A zero sum means that all four pairs were reset to bone 0 above, so setting the first weight
    // to one is enough to name the first bone.
    if (sum > 0.0f)
        for (float& x : in.weight) x /= sum;
    else
        in.weight[0] = 1.0f;  // unweighted: follows the first bone
    return in;
}


// A skinned mesh as plain arrays, so coarser versions can be made of it.
struct SkinSource {
    std::vector<Vector3> position, normal;
    std::vector<Influence> influence;
    std::vector<Color> color;
    std::vector<int> triangles;
};

// The positions set the vertex count. Normals and colours may be shorter and are filled with up
// and white, so the code that follows can index these arrays without checking.
SkinSource SourceOf(const Mesh& mesh) {
    SkinSource s;
    s.position = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& weights = mesh.boneWeights();
    const auto& colors = mesh.colors();
    const int boneCount = static_cast<int>(mesh.bindposes().size());
    const size_t count = s.position.size();
    s.normal.resize(count);
    s.influence.resize(count);
    s.color.resize(count);
    for (size_t i = 0; i < count; ++i) {
        s.normal[i] = i < n.size() ? n[i] : Vector3::up();
        s.influence[i] = InfluenceOf(weights[i], boneCount);
        s.color[i] = i < colors.size() ? colors[i] : Color::white();
    }
    s.triangles = mesh.triangles();
    return s;
}

// The strict comparison keeps the earlier slot on a tie: weights 0.5 and 0.5 give the bone in slot
// 0.
int MainBone(const Influence& in) {
    int best = 0;
    for (int j = 1; j < 4; ++j)
        if (in.weight[j] > in.weight[best]) best = j;
    return in.bone[best];
}

// The vertices merged on a grid of `cell` units. Only vertices of one main bone and one colour
// region meet, so limbs bend apart and clothes keep their edges; a merged vertex takes the mean
// place, normal and colour, and the bone weights of the member nearest that place.
SkinSource Coarser(const SkinSource& s, float cell) {
    // A mesh without extent gives a cell of zero, which would divide by zero below; it is passed
    // on unmerged.
    if (!(cell > 0.0f) || s.position.empty()) return s;
    const size_t count = s.position.size();
    std::unordered_map<std::uint64_t, int> clusterOf;
    clusterOf.reserve(count);
    std::vector<int> cluster(count);
    std::vector<Vector3> sum, normal;
    std::vector<Color> color;
    std::vector<int> members;
    for (size_t i = 0; i < count; ++i) {
        const Vector3& p = s.position[i];
        // Floor, not truncation, keeps the cells on both sides of zero apart: with a cell of 0.5,
        // -0.2 falls in cell -1 and 0.2 in cell 0. The mask turns -1 into 0xFFFF, so a negative
        // cell cannot spill into the neighbouring fields of the key.
        auto axis = [cell](float v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(v / cell)) & 0xFFFF); };
        // The same rounding as in the vertex shader, so vertices are grouped by the region they
        // will be coloured as. Alpha 0.25 gives 2; alpha 1 gives 8, which the mask turns into 0,
        // no region.
        const std::uint64_t region = static_cast<std::uint64_t>(static_cast<int>(s.color[i].a * 8.0f + 0.5f) & 7);
        // Bits 0-47 hold the three axes, 48-55 the main bone and 56-58 the region.
        const std::uint64_t key = axis(p.x) | axis(p.y) << 16 | axis(p.z) << 32 |
                                  static_cast<std::uint64_t>(MainBone(s.influence[i]) & 0xFF) << 48 | region << 56;
        // A new cluster takes the next free number, which is the index of the entries pushed just
        // below; the four arrays must grow together.
        auto [it, added] = clusterOf.try_emplace(key, static_cast<int>(sum.size()));
        if (added) {
            sum.push_back(Vector3::zero());
            normal.push_back(Vector3::zero());
            // Colour starts at zero to be summed, but alpha is taken from the first member and
            // never averaged. Region 0 holds both alpha 0 and alpha 1, and their mean of 0.5 would
            // read as region 4.
            color.push_back(Color(0, 0, 0, s.color[i].a));
            members.push_back(0);
        }
        const int c = it->second;
        cluster[i] = c;
        sum[static_cast<size_t>(c)] += p;
        normal[static_cast<size_t>(c)] += s.normal[i];
        Color& k = color[static_cast<size_t>(c)];
        k.r += s.color[i].r, k.g += s.color[i].g, k.b += s.color[i].b;
        ++members[static_cast<size_t>(c)];
    }
    SkinSource out;
    const size_t clusters = sum.size();
    out.position.resize(clusters);
    out.normal.resize(clusters);
    out.color.resize(clusters);
    out.influence.resize(clusters);
    std::vector<float> nearest(clusters, std::numeric_limits<float>::max());
    for (size_t c = 0; c < clusters; ++c) {
        const float inv = 1.0f / static_cast<float>(members[c]);
        out.position[c] = sum[c] * inv;
        // Opposed normals can cancel out, and a sum near zero has no direction to normalize.
        out.normal[c] = normal[c].sqrMagnitude() > 1e-12f ? normal[c].normalized() : Vector3::up();
        out.color[c] = Color(color[c].r * inv, color[c].g * inv, color[c].b * inv, color[c].a);
    }
    // This needs a second pass, since distances can be measured only once the mean places are
    // final. Weights are copied whole from one member instead of being blended, so a merged vertex
    // never has more influences than a source vertex.
    for (size_t i = 0; i < count; ++i) {
        const size_t c = static_cast<size_t>(cluster[i]);
        const float d = (s.position[i] - out.position[c]).sqrMagnitude();
        if (d < nearest[c]) {
            nearest[c] = d;
            out.influence[c] = s.influence[i];
        }
    }
    // Triangles whose corners merged vanish, and so do repeats of one triangle.
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(s.triangles.size() / 3);
    for (size_t t = 0; t + 2 < s.triangles.size(); t += 3) {
        int a = cluster[static_cast<size_t>(s.triangles[t])], b = cluster[static_cast<size_t>(s.triangles[t + 1])],
            c = cluster[static_cast<size_t>(s.triangles[t + 2])];
        if (a == b || b == c || a == c) continue;
        // The same corners in the same winding, from its smallest corner.
        int r[3] = {a, b, c};
        // Rotation keeps the winding: 7, 2, 5 becomes 2, 5, 7, while the reverse face 7, 5, 2
        // becomes 2, 7, 5 and is kept as a triangle of its own.
        std::rotate(r, std::min_element(r, r + 3), r + 3);
        // Three fields of 21 bits fill 63 bits, so corner numbers must stay below 2097152 to keep
        // the keys distinct.
        const std::uint64_t key = static_cast<std::uint64_t>(r[0]) | static_cast<std::uint64_t>(r[1]) << 21 | static_cast<std::uint64_t>(r[2]) << 42;
        if (!seen.insert(key).second) continue;
        out.triangles.insert(out.triangles.end(), {a, b, c});
    }
    return out;
}


// The triangles in order, cut into parts whose bones fit one palette, their vertices appended to
// `data` and their corners to `idx`.
// `influences` grows to the number of bone slots a vertex uses (2 at least).
template <class Part>
void AppendParts(const SkinSource& s, std::vector<float>& data, std::vector<unsigned>& idx, std::vector<Part>& parts, int& influences) {
    constexpr size_t kPalette = static_cast<size_t>(GLSkinnedDrawer::kPaletteSize);
    parts.clear();
    // The output number of each source vertex within the current part, or -1. A vertex used by two
    // parts is written twice, because its bones sit in different palette slots there.
    std::vector<int> local(s.position.size(), -1);
    std::vector<size_t> touched;
    Part part;
    auto slotOf = [](const Part& p, int bone) {
        auto it = std::find(p.palette.begin(), p.palette.end(), bone);
        return it == p.palette.end() ? -1 : static_cast<int>(it - p.palette.begin());
    };
    // Closes the current part and opens the next at the present end of the indices. The first call
    // stores nothing but sets that start, which is not zero when earlier levels are already in the
    // buffer. Only the touched entries of `local` are reset, so many small parts do not each cost
    // a sweep of the whole mesh.
    auto flush = [&] {
        if (part.count > 0) parts.push_back(part);
        part = Part();
        part.first = static_cast<GLsizei>(idx.size());
        for (size_t i : touched) local[i] = -1;
        touched.clear();
    };
    flush();
    const auto& tris = s.triangles;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        // Three corners with four bones each give at most 12 new bones.
        int extra[12];
        int ne = 0;
        for (int k = 0; k < 3; ++k) {
            const Influence& in = s.influence[static_cast<size_t>(tris[t + k])];
            for (int j = 0; j < 4; ++j)
                if (in.weight[j] > 0.0f && slotOf(part, in.bone[j]) < 0 && std::find(extra, extra + ne, in.bone[j]) == extra + ne)
                    extra[ne++] = in.bone[j];
        }
        // A triangle is never split between palettes. With 30 bones held and 3 new ones, 33
        // exceeds 32 and the part is closed. The triangle's bones are then gathered afresh, since
        // those found in the old palette are missing from the new one; at most 12 always fit.
        if (part.palette.size() + static_cast<size_t>(ne) > kPalette) {
            flush();
            ne = 0;
            for (int k = 0; k < 3; ++k) {
                const Influence& in = s.influence[static_cast<size_t>(tris[t + k])];
                for (int j = 0; j < 4; ++j)
                    if (in.weight[j] > 0.0f && std::find(extra, extra + ne, in.bone[j]) == extra + ne) extra[ne++] = in.bone[j];
            }
        }
        part.palette.insert(part.palette.end(), extra, extra + ne);
        for (int k = 0; k < 3; ++k) {
            size_t vi = static_cast<size_t>(tris[t + k]);
            if (local[vi] < 0) {
                // Numbered from the start of the shared buffer, not of the part or level, so the
                // indices need no base vertex when drawn.
                local[vi] = static_cast<int>(data.size() / GLSkinnedDrawer::kFloatsPerVertex);
                touched.push_back(vi);
                const Influence& in = s.influence[vi];
                const Vector3& v = s.position[vi];
                const Vector3& nn = s.normal[vi];
                float slots[4];
                // Palette slots, not mesh bone numbers, go to the shader. A pair without weight
                // points at slot 0, where it adds nothing.
                for (int j = 0; j < 4; ++j) slots[j] = in.weight[j] > 0.0f ? static_cast<float>(std::max(0, slotOf(part, in.bone[j]))) : 0.0f;
                const Color& c = s.color[vi];
                // The order and number of these 18 floats must match kFloatsPerVertex and the
                // attribute offsets in Build.
                data.insert(data.end(), {v.x, v.y, v.z, nn.x, nn.y, nn.z, slots[0], slots[1], slots[2], slots[3], in.weight[0], in.weight[1],
                                         in.weight[2], in.weight[3], c.r, c.g, c.b, c.a});
                // What counts is the highest slot in use, not how many are: weights 0.5, 0, 0.5, 0
                // give 3, because the two-bone shader reads just the first two slots.
                for (int j = 2; j < 4; ++j)
                    if (in.weight[j] > 0.0f) influences = std::max(influences, j + 1);
            }
            idx.push_back(static_cast<unsigned>(local[vi]));
            // Counts indices, three to a triangle, as glDrawElements expects; the statistics
            // divide by 3.
            ++part.count;
        }
    }
    // Stores the last part, which no full palette has closed. A mesh without triangles ends with
    // no parts.
    flush();
}

// What the GPU copy is made of, as one number: every array the upload reads, their sizes, the
// bone count and the bounds (which size the coarse grids). Read eight bytes at a time.
class ContentHash {
public:
    template <class T>
    void Add(const std::vector<T>& v) {
        // The length goes in first, so moving elements from the end of one array to the start of
        // the next changes the hash.
        Word(v.size());
        const auto* bytes = reinterpret_cast<const unsigned char*>(v.data());
        Bytes(bytes, v.size() * sizeof(T));
    }
    void Bytes(const unsigned char* p, size_t n) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            Word(w);
        }
        if (i == n) return;
        // The last bytes are padded with zeros to a full word: 10 bytes make one word of 8 and one
        // holding the remaining 2.
        std::uint64_t tail = 0;
        std::memcpy(&tail, p + i, n - i);
        Word(tail);
    }
    // Each step works on the result of the one before, so the order of the words matters. The
    // shift brings high bits down, as multiplication alone carries changes only upwards.
    void Word(std::uint64_t w) {
        h_ = (h_ ^ (w * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
        h_ ^= h_ >> 31;
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0x243F6A8885A308D3ull;
};

// Whatever Build reads from a mesh must go in here. An input left out would let two meshes that
// differ only in it share one GPU copy.
std::uint64_t ContentKey(const Mesh& mesh) {
    ContentHash h;
    h.Add(mesh.vertices());
    h.Add(mesh.normals());
    h.Add(mesh.colors());
    h.Add(mesh.triangles());
    h.Add(mesh.boneWeights());
    // The number of bind poses is enough: Build uses it to reject bad bone indices and never reads
    // the matrices.
    h.Word(mesh.bindposes().size());
    const Bounds b = mesh.bounds();
    const Vector3 lo = b.min(), hi = b.max();
    const float corners[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
    h.Bytes(reinterpret_cast<const unsigned char*>(corners), sizeof(corners));
    return h.value();
}

}  // namespace

GLSkinnedDrawer::GLSkinnedDrawer() : programs_(std::make_unique<detail::ScenePrograms>(kSkinVSHead, kSkinVSBody, "Skinning")) {
    // Entries made ahead for the bodies first drawn in play (pooled people and ragdolls each have
    // their own mesh); their placeholder keys are replaced when one is taken.
    spareEntries_.reserve(kSpareEntries);
    // Each node is extracted as soon as it is made, so meshes_ is empty again afterwards and the
    // placeholder keys never meet real mesh ids.
    for (size_t i = 0; i < kSpareEntries / 2; ++i) {
        auto placeholder = meshes_.try_emplace(~static_cast<std::uint64_t>(i)).first;
        spareEntries_.push_back(meshes_.extract(placeholder));
    }
}

// The GL context must still be current here, since the buffers and depth programs are deleted
// through it.
GLSkinnedDrawer::~GLSkinnedDrawer() {
    for (auto& [key, g] : skins_) Release(g);
    for (DepthProgram& d : depth_)
        if (d.id) glDeleteProgram(d.id);
}

// Resetting the struct clears the names, so a second call on the same copy deletes nothing.
void GLSkinnedDrawer::Release(GpuSkin& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    g = GpuSkin();
}

// Gives up one mesh's share of a copy. With two meshes of equal content the first call lowers
// users from 2 to 1 and the buffers stay; the second reaches 0 and frees them. It looks the copy
// up by e.content, so that field must still hold the old key.
void GLSkinnedDrawer::Unuse(MeshEntry& e) {
    if (!e.skin) return;
    auto it = skins_.find(e.content);
    if (it != skins_.end() && --it->second.users <= 0) {
        Release(it->second);
        skins_.erase(it);
    }
    e.skin = nullptr;
}

void GLSkinnedDrawer::Purge() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // Entries hold their mesh weakly, so being listed here does not keep a mesh alive.
        if (it->second.source.expired()) {
            Unuse(it->second);
            // The entry is kept for the next body's mesh: people and their ragdolls come and go.
            auto node = meshes_.extract(it++);
            // Beyond the limit the extracted node is simply destroyed at the end of this block. A
            // kept one is blanked, so the next mesh id does not inherit a version or copy.
            if (spareEntries_.size() < kSpareEntries) {
                node.mapped() = MeshEntry{};
                spareEntries_.push_back(std::move(node));
            }
        } else {
            ++it;
        }
    }
}

// Works from the cheapest test to the dearest: an unchanged version returns at once, a changed
// version with the same content keeps its copy, and only content not yet in skins_ is built. The
// returned pointer stays good while other copies come and go, since an unordered_map does not move
// its elements.
GLSkinnedDrawer::GpuSkin* GLSkinnedDrawer::Upload(const std::shared_ptr<Mesh>& mesh) {
    auto found = meshes_.find(mesh->id());
    if (found == meshes_.end()) {
        if (spareEntries_.empty()) {
            found = meshes_.try_emplace(mesh->id()).first;
        } else {
            // Changing the key of an extracted node lets it go back in without an allocation. The
            // find above failed, so the insertion cannot meet an existing id.
            spareEntries_.back().key() = mesh->id();
            found = meshes_.insert(std::move(spareEntries_.back())).position;
            spareEntries_.pop_back();
        }
    }
    MeshEntry& e = found->second;
    if (e.skin && e.version == mesh->version()) return e.skin;
    e.source = mesh;
    e.version = mesh->version();
    const std::uint64_t key = ContentKey(*mesh);
    if (e.skin && e.content == key) return e.skin;
    auto [it, added] = skins_.try_emplace(key);
    // Counted for new and shared copies alike; a new one starts at 0 and so becomes 1.
    ++it->second.users;
    if (added) Build(it->second, *mesh);
    // Must come before e.content is overwritten, because Unuse finds the old copy by that key.
    Unuse(e);  // the copy of what it held before
    e.content = key;
    e.skin = &it->second;
    return e.skin;
}

// All three levels go into one vertex and one index buffer, so a single vertex array serves every
// level and a level is chosen just by its parts.
void GLSkinnedDrawer::Build(GpuSkin& g, const Mesh& mesh) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    // 18 floats of 4 bytes make 72 bytes a vertex; the offsets below start at floats 0, 3, 6, 10
    // and 14. Location 2 stays unused, as the skinning shaders declare no input there.
    constexpr GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(10 * sizeof(float)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(14 * sizeof(float)));
    // The vertex array remembers this binding, so it has to be made while g.vao is bound; drawing
    // then needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    SkinSource full = SourceOf(mesh);
    // Cells of a fortieth and a sixteenth of the body's largest side: a person keeps limbs of a few
    // sides at 40-120 pixels tall and a silhouette below that.
    const Vector3 size = mesh.bounds().size();
    const float extent = std::max(size.x, std::max(size.y, size.z));
    std::vector<float> data;
    std::vector<unsigned> idx;
    // One count runs through all levels, because the choice of shader is made per copy and not per
    // level.
    int influences = 2;
    AppendParts(full, data, idx, g.parts[0], influences);
    // For a body 2 units tall the cells are 0.05 and then 0.125. The coarsest level is made from
    // the middle one, which leaves fewer vertices to merge.
    SkinSource mid = Coarser(full, extent / 40.0f);
    AppendParts(mid, data, idx, g.parts[1], influences);
    AppendParts(Coarser(mid, extent / 16.0f), data, idx, g.parts[2], influences);
    g.twoBones = influences <= 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(unsigned)), idx.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

// Projects the height to pixels: 1.8 units at distance 20 with 1000 pixels per unit gives 90, so
// level 1. Exactly 120 still takes level 0 and exactly 40 level 1. A scale or distance that is
// zero, negative or NaN falls back to the full mesh.
int GLSkinnedDrawer::LevelFor(float height, float distance, float pixelsPerUnit) {
    if (!(pixelsPerUnit > 0.0f) || !(distance > 0.0f)) return 0;
    const float pixels = height * pixelsPerUnit / distance;
    return pixels >= 120.0f ? 0 : pixels >= 40.0f ? 1 : 2;
}

int GLSkinnedDrawer::TrianglesOf(const std::shared_ptr<Mesh>& mesh, int level) {
    auto it = meshes_.find(mesh->id());
    if (it == meshes_.end() || !it->second.skin || level < 0 || level >= kLevels) return 0;
    int n = 0;
    for (const Part& p : it->second.skin->parts[level]) n += p.count / 3;
    return n;
}

void GLSkinnedDrawer::NewFrame() {
    posed_.clear();
    poses_.clear();
    posedCursor_ = 0;
}

// The pointer leads into poses_ or into the scratch array bones_, so it must be used before the
// next Draw or the next call here.
const Matrix4x4* GLSkinnedDrawer::PosesOf(const SkinnedMeshRenderer& r) {
    // Bodies come in the renderer list's order in both passes, so the search mostly ends at once.
    for (size_t k = 0; k < posed_.size(); ++k) {
        // Starts after the last hit and wraps round: with three bodies and the cursor at 1 it
        // tries 1, 2, 0.
        const size_t i = (posedCursor_ + k) % posed_.size();
        if (posed_[i].who != &r) continue;
        // A renderer whose bone count has changed since it was drawn gets fresh matrices instead
        // of a range of the wrong length.
        if (posed_[i].count != r.bones.size()) break;
        posedCursor_ = i + 1;
        return &poses_[posed_[i].first];
    }
    r.BoneMatrices(bones_);
    return bones_.data();
}

// The caller must have bound the vertex array and the program that bonesLoc belongs to. `bones` is
// indexed by mesh bone, and the palette turns that into shader slots: a palette of 5 and 9 puts
// bone 5 in floats 0-15 and bone 9 in 16-31.
void GLSkinnedDrawer::DrawParts(const GpuSkin& g, int level, GLint bonesLoc, const Matrix4x4* bones) {
    for (const Part& p : g.parts[level]) {
        // Refilled with zeros for each part, so no matrix of the part before stays behind in
        // unused slots. The full 32 are always sent, matching uBones[32] in both shaders.
        palette_.assign(static_cast<size_t>(kPaletteSize) * 16, 0.0f);
        for (size_t i = 0; i < p.palette.size(); ++i)
            std::copy(bones[static_cast<size_t>(p.palette[i])].m, bones[static_cast<size_t>(p.palette[i])].m + 16, &palette_[i * 16]);
        glUniformMatrix4fv(bonesLoc, kPaletteSize, GL_FALSE, palette_.data());
        // With an index buffer bound, the last argument is a byte offset, hence the part's first
        // index times the index size.
        glDrawElements(GL_TRIANGLES, p.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(static_cast<size_t>(p.first) * sizeof(unsigned)));
        RenderStats& s = RenderSystem::Instance().Internal_Counting();
        ++s.draws;
        ++s.instances;
        s.triangles += p.count / 3;
        s.skinnedTriangles += p.count / 3;
    }
}

void GLSkinnedDrawer::Draw(const std::vector<SkinnedMeshRenderer*>& renderers, const detail::SceneFrame& frame, unsigned features,
                           float pixelsPerUnit) {
    const Vector3 camPos(frame.camPos[0], frame.camPos[1], frame.camPos[2]);
    if (renderers.empty()) return;
    glActiveTexture(GL_TEXTURE0 + detail::kUnitMain);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (SkinnedMeshRenderer* r : renderers) {
        GpuSkin* g = Upload(r->sharedMesh);
        if (!g) continue;
        // Shadow features are left out for bodies that do not receive shadows, and the two-bone
        // variant is chosen by the copy, so neighbouring renderers may need different programs.
        detail::SceneProgram& program =
            programs_->Use((r->receiveShadows ? features : 0u) | (g->twoBones ? detail::kTwoBones : 0u), frame);
        // Uniform locations belong to one program and are looked up again only when it changes,
        // also across calls.
        if (program.id != lastProgram_) {
            lastProgram_ = program.id;
            bonesLoc_ = glGetUniformLocation(program.id, "uBones");
            colorLoc_ = glGetUniformLocation(program.id, "uColor");
            regionLoc_ = glGetUniformLocation(program.id, "uRegionColor");
        }
        r->BoneMatrices(bones_);
        // Stores an offset, not a pointer, because poses_ may move as later bodies are added.
        posed_.push_back(Posed{r, poses_.size(), bones_.size()});
        poses_.insert(poses_.end(), bones_.begin(), bones_.end());
        std::shared_ptr<Material> mat = r->sharedMaterial();
        Color c = mat ? mat->color() : Color::white();
        glUniform4f(colorLoc_, c.r, c.g, c.b, c.a);
        // Four floats a region, the fourth being the switch the shader tests. Regions left at
        // zero, 0, 6 and 7 among them, keep the vertex colour.
        float regions[8 * 4] = {};
        if (mat)
            for (int i = 1; i < 6; ++i)
                if (mat->HasProperty(kRegionColorNames[i])) {
                    Color rc = mat->GetColor(kRegionColorNames[i]);
                    regions[i * 4] = rc.r;
                    regions[i * 4 + 1] = rc.g;
                    regions[i * 4 + 2] = rc.b;
                    regions[i * 4 + 3] = 1.0f;
                }
        glUniform4fv(regionLoc_, 8, regions);
        // Without a material the body is lit; with a material that has no shader it is not.
        glUniform1i(program.loc.uLit, !mat || (mat->shader() && mat->shader()->lit()) ? 1 : 0);
        glUniform1i(program.loc.uUseTex, 0);
        glUniform1i(program.loc.uUseEmissionMap, 0);
        const Matrix4x4& place = r->localToWorld();
        const float distance = (place.GetPosition() - camPos).magnitude();
        // Height is the mesh's own box height times the world scale, so a mesh 2 units tall scaled
        // by 0.5 is judged as 1 unit. The pose does not change it.
        const int level = LevelFor(r->sharedMesh->bounds().size().y * place.lossyScale().y, distance, pixelsPerUnit);
        glBindVertexArray(g->vao);
        ++RenderSystem::Instance().Internal_Counting().skinnedBodies;
        DrawParts(*g, level, bonesLoc_, bones_.data());
        glBindVertexArray(0);
    }
}

void GLSkinnedDrawer::DrawDepth(const std::vector<SkinnedMeshRenderer*>& renderers, const Matrix4x4& viewProj) {
    if (renderers.empty()) return;
    // Bodies are not closed boxes: both sides go into the map.
    glDisable(GL_CULL_FACE);
    // The program in use, by index into depth_; -1 makes the first body bind one.
    int current = -1;
    for (SkinnedMeshRenderer* r : renderers) {
        GpuSkin* g = Upload(r->sharedMesh);
        if (!g) continue;
        DepthProgram& depth = depth_[g->twoBones ? 1 : 0];
        // Each depth program is linked when a body first needs it and then kept until the
        // destructor.
        if (!depth.id) {
            const std::string source = std::string("#version 330 core\n") + (g->twoBones ? "#define TWO_BONES 1\n" : "") + kSkinDepthVS;
            depth.id = detail::LinkProgram(source.c_str(), kSkinDepthFS, "Skinned shadow depth");
            depth.bones = glGetUniformLocation(depth.id, "uBones");
            depth.viewProj = glGetUniformLocation(depth.id, "uViewProj");
        }
        // The view matrix is sent again at each switch, since a program keeps its own uniforms and
        // may still hold the matrix of an earlier map.
        if (current != (g->twoBones ? 1 : 0)) {
            current = g->twoBones ? 1 : 0;
            glUseProgram(depth.id);
            glUniformMatrix4fv(depth.viewProj, 1, GL_FALSE, viewProj.m);
        }
        const Matrix4x4* bones = PosesOf(*r);
        glBindVertexArray(g->vao);
        ++RenderSystem::Instance().Internal_Counting().skinnedBodies;
        DrawParts(*g, kLevels - 1, depth.bones, bones);
        glBindVertexArray(0);
    }
    glEnable(GL_CULL_FACE);
}

}  // namespace platform
