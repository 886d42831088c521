#pragma once
// Internal to platform/nav: the mesh file's layout and the pieces the bake and the run-time tile
// cache share (layer compression, polygon flags from areas). Detour is seen only here and in the
// facility's sources.
#include <DetourNavMesh.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::nav_detail {

// Detour keeps area 0 for "no area", so an area number n is Detour area n + 1, and polygons carry
// the flag bit n (Detour filters by 16 flag bits: at most 16 areas).
inline unsigned char DetourArea(int area) { return static_cast<unsigned char>(area + 1); }
inline int AreaOf(unsigned char detourArea) { return static_cast<int>(detourArea) - 1; }
inline unsigned short IncludeFlags(int areaMask) { return static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xFFFFu); }

// Tile cache layers are kept deflated: a city's worth of flat ground squeezes to little.
struct LayerCompressor : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override;
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed, const int maxCompressedSize,
                      int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer, const int maxBufferSize,
                        int* bufferSize) override;
};

// Every polygon gets the flag of its area, and tiles get a bounding tree for quick point queries.
struct AreaFlags : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

struct MeshFile {
    dtTileCacheParams cache{};
    dtNavMeshParams mesh{};
    uint64_t sourceHash = 0;
    std::vector<std::string> layers;  // compressed tile cache layers (written)
    std::vector<std::string> tiles;   // navigation mesh tiles built from them (written)
    // Read back, the pieces stay where they lie in the inflated body, copied once into Detour's own
    // buffers by the loader.
    struct Span {
        size_t offset, size;
    };
    std::string body;
    std::vector<Span> layerSpans, tileSpans;
    const unsigned char* At(const Span& s) const { return reinterpret_cast<const unsigned char*>(body.data()) + s.offset; }
};

std::string WriteMeshFile(const MeshFile& file);
// False with a reason when the bytes are not a whole, undamaged mesh file of this version.
bool ReadMeshFile(const std::string& bytes, MeshFile* out, std::string* error);
// Only the header's source hash (0 when the bytes are no mesh file).
uint64_t ReadSourceHash(const std::string& bytes);
// Whether a navigation mesh tile's counts agree with its size and its indices stay inside it.
bool TileIsSound(const unsigned char* data, size_t size);

}  // namespace platform::nav_detail
