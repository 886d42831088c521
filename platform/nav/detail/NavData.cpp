/*
 * Turns a baked navigation mesh into bytes and back, and supplies the compression and polygon
 * flags that Detour's tile cache calls for. WriteMeshFile lays parameters, layers and tiles into
 * one body, deflates it and puts a checksummed header in front. ReadMeshFile goes the other way,
 * checking each stage before the next relies on it, and leaves the pieces as spans inside the
 * inflated body. Writer and reader each spell out the field order and types, so a change to one
 * needs the same change in the other and a new kVersion.
 */
#include "platform/nav/detail/NavData.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <zlib.h>

#include <cmath>
#include <cstring>

namespace platform::nav_detail {

// zlib's worst case, slightly more than the input, so a buffer of this size also holds data that
// does not shrink.
int LayerCompressor::maxCompressedSize(const int bufferSize) {
    return static_cast<int>(compressBound(static_cast<uLong>(bufferSize)));
}

dtStatus LayerCompressor::compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                                   const int maxCompressedSize, int* compressedSize) {
    // zlib uses this variable both ways: the buffer's capacity going in, the bytes written coming
    // out.
    uLongf size = static_cast<uLongf>(maxCompressedSize);
    if (compress2(compressed, &size, buffer, static_cast<uLong>(bufferSize), 6) != Z_OK) return DT_FAILURE;
    *compressedSize = static_cast<int>(size);
    return DT_SUCCESS;
}

dtStatus LayerCompressor::decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                                     const int maxBufferSize, int* bufferSize) {
    uLongf size = static_cast<uLongf>(maxBufferSize);
    // Output larger than maxBufferSize makes uncompress fail instead of writing past the buffer,
    // and bufferSize is then left untouched.
    if (uncompress(buffer, &size, compressed, static_cast<uLong>(compressedSize)) != Z_OK) return DT_FAILURE;
    *bufferSize = static_cast<int>(size);
    return DT_SUCCESS;
}

void AreaFlags::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        int area = AreaOf(polyAreas[i]);
        // Detour area 3 is area 2 and gets flag 1 << 2 = 4. Detour area 0 gives -1 and so no flag,
        // which no include mask can match.
        polyFlags[i] = area >= 0 && area < 16 ? static_cast<unsigned short>(1u << area) : 0;
    }
    params->buildBvTree = true;
}

namespace {

constexpr char kMagic[8] = {'H', 'E', 'R', 'O', 'N', 'A', 'V', '1'};
constexpr uint32_t kVersion = 1;
// Magic, version, a zero word, source hash, inflated size, packed size and checksum: 44 bytes,
// after which the packed body starts.
constexpr size_t kHeaderSize = 8 + 4 + 4 + 8 + 8 + 8 + 4;
constexpr uint64_t kMaxRaw = uint64_t(1) << 31;

// Appends values as they lie in memory, without padding between them, so the file follows the byte
// order and type sizes of the machine that writes it.
struct Out {
    std::string s;
    void Bytes(const void* p, size_t n) { s.append(static_cast<const char*>(p), n); }
    template <class T>
    void Put(T v) { Bytes(&v, sizeof v); }
    // A 32-bit length goes before the bytes: a piece of 3 bytes takes 7.
    void Blob(const std::string& b) {
        Put(static_cast<uint32_t>(b.size()));
        s += b;
    }
};

// A bounded reader whose failure sticks: once ok is false, later reads give zeros and move
// nothing, so a caller may read a run of fields and test ok once. With 3 bytes left, Get<uint32_t>
// returns 0 and clears ok.
struct In {
    const char* p;
    size_t left;
    bool ok = true;
    bool Bytes(void* dst, size_t n) {
        if (!ok || n > left) return ok = false;
        std::memcpy(dst, p, n);
        p += n;
        left -= n;
        return true;
    }
    template <class T>
    T Get() {
        T v{};
        Bytes(&v, sizeof v);
        return v;
    }
    // The next counted piece, left in place: where it starts and how long it is.
    bool Blob(const char* base, MeshFile::Span& s) {
        uint32_t n = Get<uint32_t>();
        if (!ok || n > left) return ok = false;
        // An offset rather than a pointer, so the span still holds after the body string moves
        // with its MeshFile.
        s.offset = static_cast<size_t>(p - base);
        s.size = n;
        p += n;
        left -= n;
        return true;
    }
};

bool Finite(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

}  // namespace

// Takes the pieces from layers and tiles, not from the spans, which ReadMeshFile fills.
std::string WriteMeshFile(const MeshFile& f) {
    Out body;
    const dtTileCacheParams& c = f.cache;
    body.Bytes(c.orig, sizeof c.orig);
    body.Put(c.cs), body.Put(c.ch), body.Put(c.width), body.Put(c.height);
    body.Put(c.walkableHeight), body.Put(c.walkableRadius), body.Put(c.walkableClimb), body.Put(c.maxSimplificationError);
    body.Put(c.maxTiles), body.Put(c.maxObstacles);
    const dtNavMeshParams& m = f.mesh;
    body.Bytes(m.orig, sizeof m.orig);
    body.Put(m.tileWidth), body.Put(m.tileHeight), body.Put(m.maxTiles), body.Put(m.maxPolys);
    body.Put(static_cast<uint32_t>(f.layers.size()));
    for (const auto& l : f.layers) body.Blob(l);
    body.Put(static_cast<uint32_t>(f.tiles.size()));
    for (const auto& t : f.tiles) body.Blob(t);

    // Starts at the worst-case size; compress2 lowers packedSize to the real length, and the
    // string is cut to it below.
    uLongf packedSize = compressBound(static_cast<uLong>(body.s.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(body.s.data()),
              static_cast<uLong>(body.s.size()), 6);
    packed.resize(packedSize);

    Out out;
    out.Bytes(kMagic, sizeof kMagic);
    out.Put(kVersion);
    // Keeps the hash at byte 16; both readers step over this word.
    out.Put(uint32_t(0));
    out.Put(f.sourceHash);
    out.Put(static_cast<uint64_t>(body.s.size()));
    out.Put(static_cast<uint64_t>(packed.size()));
    // Taken over the packed bytes, so the reader can detect damage before it inflates anything.
    out.Put(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(packed.data()), static_cast<uInt>(packed.size()))));
    out.s += packed;
    // out.s is a member, which a plain return would copy; the move hands over the buffer.
    return std::move(out.s);
}

// Needs only the first 24 bytes to be right and inflates nothing, so a hash says nothing about the
// body. Another version also gives 0.
uint64_t ReadSourceHash(const std::string& bytes) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return 0;
    In in{bytes.data() + 8, bytes.size() - 8};
    if (in.Get<uint32_t>() != kVersion) return 0;
    in.Get<uint32_t>();
    return in.Get<uint64_t>();
}

// Everything is read into a local MeshFile, so on failure the caller's stays as it was; error may
// be null.
bool ReadMeshFile(const std::string& bytes, MeshFile* out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return fail("not a navigation mesh file");
    In head{bytes.data() + 8, kHeaderSize - 8};
    if (head.Get<uint32_t>() != kVersion) return fail("made by another version of the bake");
    head.Get<uint32_t>();
    MeshFile f;
    f.sourceHash = head.Get<uint64_t>();
    uint64_t rawSize = head.Get<uint64_t>(), packedSize = head.Get<uint64_t>();
    uint32_t crc = head.Get<uint32_t>();
    // The size test above keeps this subtraction from wrapping. A 100-byte file must declare
    // exactly 56 packed bytes.
    if (packedSize != bytes.size() - kHeaderSize) return fail("cut off or padded");
    const auto* packed = reinterpret_cast<const Bytef*>(bytes.data() + kHeaderSize);
    if (crc32(0, packed, static_cast<uInt>(packedSize)) != crc) return fail("damaged (checksum mismatch)");
    // Tested before the body is allocated, so a damaged size cannot ask for more than 2 GiB.
    if (rawSize > kMaxRaw) return fail("damaged (impossible size)");
    f.body.assign(rawSize, '\0');
    std::string& body = f.body;
    uLongf got = static_cast<uLongf>(rawSize);
    // A body that inflates cleanly but shorter than declared is refused too.
    if (uncompress(reinterpret_cast<Bytef*>(body.data()), &got, packed, static_cast<uLong>(packedSize)) != Z_OK || got != rawSize)
        return fail("damaged (does not inflate)");

    In in{body.data(), body.size()};
    dtTileCacheParams& c = f.cache;
    // Same order and types as in WriteMeshFile; the comma operator guarantees the reads run left
    // to right.
    in.Bytes(c.orig, sizeof c.orig);
    c.cs = in.Get<float>(), c.ch = in.Get<float>(), c.width = in.Get<int>(), c.height = in.Get<int>();
    c.walkableHeight = in.Get<float>(), c.walkableRadius = in.Get<float>(), c.walkableClimb = in.Get<float>();
    c.maxSimplificationError = in.Get<float>();
    c.maxTiles = in.Get<int>(), c.maxObstacles = in.Get<int>();
    dtNavMeshParams& m = f.mesh;
    in.Bytes(m.orig, sizeof m.orig);
    m.tileWidth = in.Get<float>(), m.tileHeight = in.Get<float>(), m.maxTiles = in.Get<int>(), m.maxPolys = in.Get<int>();
    if (!in.ok) return fail("damaged (cut off)");
    const float cacheFloats[] = {c.orig[0], c.orig[1], c.orig[2], c.cs, c.ch, c.walkableHeight, c.walkableRadius, c.walkableClimb,
                                 c.maxSimplificationError, m.orig[0], m.orig[1], m.orig[2], m.tileWidth, m.tileHeight};
    // Finite comes first because a NaN would pass the <= 0 tests. Width and height stop at 255
    // since layer headers keep theirs in single bytes.
    if (!Finite(cacheFloats, 14) || c.cs <= 0 || c.ch <= 0 || c.width < 1 || c.width > 255 || c.height < 1 || c.height > 255 ||
        c.maxTiles < 1 || c.maxTiles > (1 << 22) || c.maxObstacles < 0 || c.maxObstacles > 65535 || m.tileWidth <= 0 ||
        m.tileHeight <= 0 || m.maxTiles < 1 || m.maxTiles > (1 << 22) || m.maxPolys < 1 || m.maxPolys > (1 << 22))
        return fail("damaged (impossible parameters)");
    uint32_t nLayers = in.Get<uint32_t>();
    // Bounding the count before the resize keeps a damaged number from causing a huge allocation.
    if (!in.ok || nLayers > static_cast<uint32_t>(c.maxTiles)) return fail("damaged (layer count)");
    f.layerSpans.resize(nLayers);
    for (auto& l : f.layerSpans) {
        if (!in.Blob(body.data(), l) || l.size < sizeof(dtTileCacheLayerHeader)) return fail("damaged (layer)");
        dtTileCacheLayerHeader h;
        // Copied out because pieces of any length lie end to end, so a header may start at an
        // unaligned address.
        std::memcpy(&h, f.At(l), sizeof h);
        if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION || h.width > c.width || h.height > c.height)
            return fail("damaged (layer header)");
    }
    uint32_t nTiles = in.Get<uint32_t>();
    if (!in.ok || nTiles > static_cast<uint32_t>(m.maxTiles)) return fail("damaged (tile count)");
    f.tileSpans.resize(nTiles);
    for (auto& t : f.tileSpans)
        if (!in.Blob(body.data(), t) || !TileIsSound(f.At(t), t.size)) return fail("damaged (tile)");
    // The tiles must end exactly where the body does.
    if (in.left != 0) return fail("damaged (trailing bytes)");
    *out = std::move(f);
    return true;
}

// Detour follows a tile's counts and indices without checking them, so each test here must come
// before the reads that depend on it.
bool TileIsSound(const unsigned char* data, size_t size) {
    if (size < sizeof(dtMeshHeader)) return false;
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
    const int counts[] = {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount, h.detailTriCount,
                          h.bvNodeCount, h.offMeshConCount};
    // The cap of 1048576 also keeps the size products below from overflowing.
    for (int n : counts)
        if (n < 0 || n > (1 << 20)) return false;
    // The sections in the order Detour lays them out, each rounded up to 4 bytes; 5 vertices take
    // 60.
    const size_t headerSize = dtAlign4(sizeof(dtMeshHeader));
    const size_t vertsSize = dtAlign4(sizeof(float) * 3 * h.vertCount);
    const size_t polysSize = dtAlign4(sizeof(dtPoly) * h.polyCount);
    const size_t linksSize = dtAlign4(sizeof(dtLink) * h.maxLinkCount);
    const size_t detailMeshesSize = dtAlign4(sizeof(dtPolyDetail) * h.detailMeshCount);
    const size_t detailVertsSize = dtAlign4(sizeof(float) * 3 * h.detailVertCount);
    const size_t detailTrisSize = dtAlign4(sizeof(unsigned char) * 4 * h.detailTriCount);
    const size_t bvTreeSize = dtAlign4(sizeof(dtBVNode) * h.bvNodeCount);
    const size_t offMeshSize = dtAlign4(sizeof(dtOffMeshConnection) * h.offMeshConCount);
    // Once the total matches exactly, every section offset used below lies inside the data.
    if (headerSize + vertsSize + polysSize + linksSize + detailMeshesSize + detailVertsSize + detailTrisSize + bvTreeSize + offMeshSize !=
        size)
        return false;
    // One detail mesh for each polygon lets the second loop use i for both arrays.
    if (h.offMeshConCount != 0 || h.detailMeshCount != h.polyCount) return false;
    const unsigned char* p = data + headerSize + vertsSize;
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly poly;
        std::memcpy(&poly, p + sizeof(dtPoly) * i, sizeof poly);
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON) return false;
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h.vertCount) return false;
            unsigned short n = poly.neis[j];
            // Zero is a wall and DT_EXT_LINK marks a tile border; otherwise it is a polygon number
            // counted from 1, hence > and not >=. With 4 polygons, 4 is the last and 5 is refused.
            if (n != 0 && !(n & DT_EXT_LINK) && n > h.polyCount) return false;
        }
    }
    const unsigned char* polys = p;
    // The links are passed over unchecked, as Detour builds them itself when a tile is added.
    const unsigned char* details = p + polysSize + linksSize;
    const unsigned char* tris = details + detailMeshesSize + detailVertsSize;
    for (int i = 0; i < h.detailMeshCount; ++i) {
        dtPoly poly;
        std::memcpy(&poly, polys + sizeof(dtPoly) * i, sizeof poly);
        dtPolyDetail d;
        std::memcpy(&d, details + sizeof(dtPolyDetail) * i, sizeof d);
        if (static_cast<long>(d.vertBase) + d.vertCount > h.detailVertCount || static_cast<long>(d.triBase) + d.triCount > h.detailTriCount)
            return false;
        // A detail triangle names the polygon's corners first, then its own extra points.
        for (int t = 0; t < d.triCount * 4; ++t)
            if ((t & 3) != 3 && tris[d.triBase * 4 + static_cast<unsigned>(t)] >= poly.vertCount + d.vertCount) return false;
    }
    const unsigned char* bv = tris + detailTrisSize;
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode node;
        std::memcpy(&node, bv + sizeof(dtBVNode) * i, sizeof node);
        // A value of 0 or more is a leaf's polygon; a negative one says how many nodes to skip
        // when the box misses. At node 2 of 7, -5 lands just past the end, where the walk stops,
        // and -6 is refused.
        if (node.i >= 0 ? node.i >= h.polyCount : -node.i > h.bvNodeCount - i) return false;
    }
    return true;
}

}  // namespace platform::nav_detail
