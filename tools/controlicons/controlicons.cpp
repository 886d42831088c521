// Draws the on-screen control icons and the crosshair: white shapes with soft edges that the
// interface tints. Writes <out>/UI/Controls/{ring,knob,button,wheel}.png, <out>/UI/HUD/{crosshair,star}.png,
// <out>/UI/HUD/arrow.png, the weapon icons <out>/UI/Weapons/<weapon>.png, the target marks <out>/UI/Missions/{target,search}.png
// and the dialog portraits <out>/UI/Dialogs/<speaker>.png.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/Texture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSize = 128;
constexpr float kHalf = kSize * 0.5f;

// Coverage of a band [inner, outer] of distances from the centre, one pixel of soft edge.
float Band(float d, float inner, float outer) {
    float in = std::clamp(d - inner + 0.5f, 0.0f, 1.0f);
    float out = std::clamp(outer - d + 0.5f, 0.0f, 1.0f);
    return std::min(in, out);
}

// `alpha(x, y)` gives each pixel's opacity, measured from the centre in pixels.
bool Write(const fs::path& file, const std::function<float(float, float)>& alpha) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float a = std::clamp(alpha(x + 0.5f - kHalf, kHalf - (y + 0.5f)), 0.0f, 1.0f);
            size_t i = (static_cast<size_t>(y) * kSize + x) * 4;
            rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
            rgba[i + 3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
        }
    }
    return platform::WritePng(file.string(), kSize, kSize, rgba);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: controlicons OUTPUT_DATA_FOLDER\n");
        return 2;
    }
    fs::path folder = fs::path(argv[1]) / "UI" / "Controls";
    fs::create_directories(folder);
    const float r = kHalf - 2.0f;
    auto dist = [](float x, float y) { return std::sqrt(x * x + y * y); };
    bool ok = Write(folder / "ring.png", [&](float x, float y) { return Band(dist(x, y), r - 7.0f, r); }) &&
              Write(folder / "knob.png", [&](float x, float y) { return Band(dist(x, y), -1.0f, r); }) &&
              // A disc with a brighter rim, so a tinted button reads as pressable.
              Write(folder / "button.png",
                    [&](float x, float y) {
                        float d = dist(x, y);
                        return 0.7f * Band(d, -1.0f, r) + 0.3f * Band(d, r - 6.0f, r);
                    }) &&
              // A steering wheel: rim, hub and three spokes.
              Write(folder / "wheel.png", [&](float x, float y) {
                  float d = dist(x, y);
                  float rim = Band(d, r - 14.0f, r), hub = Band(d, -1.0f, 14.0f);
                  float spoke = 0.0f;
                  if (d < r - 10.0f) {
                      for (float deg : {90.0f, 210.0f, 330.0f}) {
                          float a = deg * 3.14159265f / 180.0f;
                          float along = x * std::cos(a) + y * std::sin(a);
                          float across = std::fabs(-x * std::sin(a) + y * std::cos(a));
                          if (along > 0.0f) spoke = std::max(spoke, std::clamp(5.5f - across, 0.0f, 1.0f));
                      }
                  }
                  return std::max({rim, hub, spoke});
              });
    if (!ok) {
        std::fprintf(stderr, "controlicons: cannot write into %s\n", folder.string().c_str());
        return 1;
    }
    fs::path hud = fs::path(argv[1]) / "UI" / "HUD";
    fs::create_directories(hud);
    // Four bars around an open centre and a dot: the aim point stays visible under the mark.
    ok = Write(hud / "crosshair.png", [&](float x, float y) {
        float ax = std::fabs(x), ay = std::fabs(y);
        float bar = 0.0f;
        if (ax < 4.0f) bar = std::max(bar, Band(ay, 16.0f, r - 14.0f) * std::clamp(4.5f - ax, 0.0f, 1.0f));
        if (ay < 4.0f) bar = std::max(bar, Band(ax, 16.0f, r - 14.0f) * std::clamp(4.5f - ay, 0.0f, 1.0f));
        return std::max(bar, Band(dist(x, y), -1.0f, 5.0f));
    });
    // A five-pointed star with a margin, so a row of them reads as separate stars.
    ok = ok && Write(hud / "star.png", [&](float x, float y) {
        const float outer = r - 8.0f, inner = outer * 0.42f, pi = 3.14159265f, sector = 2.0f * pi / 5.0f;
        float a = std::atan2(x, y);  // 0 at the top point, clockwise
        if (a < 0.0f) a += 2.0f * pi;
        const float k = std::floor(a / sector);
        const float notch = (k + 0.5f) * sector;
        const float point = a - k * sector < 0.5f * sector ? k * sector : (k + 1.0f) * sector;
        // Where the ray from the centre at this angle crosses the edge from the point to the notch.
        const float px = outer * std::sin(point), py = outer * std::cos(point);
        const float ex = inner * std::sin(notch) - px, ey = inner * std::cos(notch) - py;
        const float dx = std::sin(a), dy = std::cos(a);
        const float edge = (px * ey - py * ex) / (dx * ey - dy * ex);
        return std::clamp(edge - dist(x, y) + 0.5f, 0.0f, 1.0f);
    });
    // The hero's heading on the mini-map: a long narrow triangle pointing up, so that only its tip
    // reads as a point even a few pixels across.
    ok = ok && Write(hud / "arrow.png", [&](float x, float y) {
        const float tip = r - 2.0f, tail = -(r - 6.0f), half = r * 0.5f;
        const float side = (tip - y) * half / (tip - tail) - std::fabs(x);  // > 0 inside the sides
        const float base = y - tail;                                        // > 0 above the base
        return std::clamp(std::min(side, base) + 0.5f, 0.0f, 1.0f);
    });
    if (!ok) {
        std::fprintf(stderr, "controlicons: cannot write into %s\n", hud.string().c_str());
        return 1;
    }
    // Weapon icons for the HUD and the weapon choice panel: side views built of boxes, muzzle to the
    // right, plus the marks of an empty and of a locked slot.
    fs::path weapons = fs::path(argv[1]) / "UI" / "Weapons";
    fs::create_directories(weapons);
    struct Box {
        float x0, y0, x1, y1;
    };
    auto boxes = [](std::vector<Box> parts) {
        return [parts](float x, float y) {
            float a = 0.0f;
            for (const Box& b : parts) {
                float cx = std::min(std::clamp(x - b.x0 + 0.5f, 0.0f, 1.0f), std::clamp(b.x1 - x + 0.5f, 0.0f, 1.0f));
                float cy = std::min(std::clamp(y - b.y0 + 0.5f, 0.0f, 1.0f), std::clamp(b.y1 - y + 0.5f, 0.0f, 1.0f));
                a = std::max(a, std::min(cx, cy));
            }
            return a;
        };
    };
    const std::pair<const char*, std::vector<Box>> icons[] = {
        {"Pistol", {{-34, 4, 30, 22}, {-30, -30, -12, 6}, {-12, -8, 0, 4}}},
        {"SMG", {{-40, 2, 40, 20}, {40, 8, 56, 14}, {-22, -26, -8, 4}, {4, -34, 14, 4}}},
        {"Rifle", {{-60, -2, -34, 14}, {-34, 0, 30, 16}, {30, 6, 60, 12}, {-10, -28, 2, 2}, {8, -22, 18, 2}, {-20, 16, 10, 22}}},
        {"Shotgun", {{-60, -4, -30, 12}, {-30, 0, 58, 14}, {0, -8, 40, 0}, {-20, -22, -10, 0}}},
        {"EnergyGun", {{-56, -4, -26, 12}, {-26, -2, 34, 14}, {-18, 14, 26, 20}, {-14, -8, -6, -2}, {4, -8, 12, -2}, {34, 2, 58, 10}, {-12, -30, 0, -2}}},
        {"Launcher", {{-58, -6, 50, 14}, {50, -10, 60, 18}, {-20, -30, -8, -6}, {10, -26, 20, -6}, {-6, 14, 14, 22}}},
        {"Knife", {{-44, -6, -10, 6}, {-10, -12, -4, 12}, {-4, -5, 46, 7}, {46, -2, 54, 6}}},
        {"Bat", {{-56, -4, -28, 4}, {-28, -6, 10, 6}, {10, -10, 56, 10}}},
        {"Fists", {{-26, -18, 26, 18}, {-26, 18, -14, 30}, {-12, 18, 0, 32}, {2, 18, 14, 32}, {16, 18, 26, 28}, {-38, -10, -26, 10}}},
        {"EmptySlot", {{-40, -2, 40, 2}}},
        {"LockedSlot", {{-24, -30, 24, 6}, {-18, 6, -10, 26}, {10, 6, 18, 26}, {-18, 22, 18, 30}}},
    };
    for (const auto& [name, parts] : icons) {
        if (!Write(weapons / (std::string(name) + ".png"), boxes(parts))) {
            std::fprintf(stderr, "controlicons: cannot write into %s\n", weapons.string().c_str());
            return 1;
        }
    }
    // Target marks: the marked mission's target (a ring around a dot) and the searched ones (a
    // diamond); white, tinted by their style.
    fs::path marks = fs::path(argv[1]) / "UI" / "Missions";
    fs::create_directories(marks);
    ok = Write(marks / "target.png", [&](float x, float y) { return std::max(Band(dist(x, y), r - 12.0f, r), Band(dist(x, y), -1.0f, 14.0f)); }) &&
         Write(marks / "search.png", [&](float x, float y) {
             float d = std::fabs(x) + std::fabs(y);
             return std::max(Band(d, r - 18.0f, r - 4.0f), Band(d, -1.0f, 18.0f));
         });
    // The mission panel's records: a rounded plate, and the marked one's brighter plate with a rim.
    auto plate = [&](float x, float y) {
        const float ax = std::max(std::fabs(x) - (kHalf - 20.0f), 0.0f), ay = std::max(std::fabs(y) - (kHalf - 20.0f), 0.0f);
        return std::sqrt(ax * ax + ay * ay);
    };
    ok = ok && Write(marks / "record.png", [&](float x, float y) { return 0.82f * Band(plate(x, y), -1.0f, 16.0f); });
    ok = ok && Write(marks / "record_marked.png", [&](float x, float y) {
        const float d = plate(x, y);
        return std::max(Band(d, -1.0f, 16.0f), Band(d, 10.0f, 16.0f));
    });
    // The dialog portraits: head and shoulders on a coloured disc, one colouring per speaker.
    struct Look {
        const char* name;
        float disc[3], skin[3], hair[3], coat[3];
        float hairLength;
    };
    const Look looks[] = {
        {"Talvia", {0.18f, 0.32f, 0.55f}, {0.93f, 0.78f, 0.66f}, {0.55f, 0.12f, 0.10f}, {0.20f, 0.60f, 0.65f}, 30.0f},
        {"TeoBrannik", {0.45f, 0.40f, 0.22f}, {0.80f, 0.60f, 0.45f}, {0.15f, 0.12f, 0.10f}, {0.30f, 0.32f, 0.36f}, 8.0f},
        {"Corvath", {0.40f, 0.12f, 0.14f}, {0.62f, 0.46f, 0.36f}, {0.80f, 0.80f, 0.82f}, {0.10f, 0.10f, 0.12f}, 4.0f},
    };
    fs::path portraits = fs::path(argv[1]) / "UI" / "Dialogs";
    fs::create_directories(portraits);
    for (const Look& look : looks) {
        std::vector<std::uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4);
        for (int py = 0; py < kSize; ++py) {
            for (int px = 0; px < kSize; ++px) {
                const float x = px + 0.5f - kHalf, y = kHalf - (py + 0.5f);
                const float disc = Band(dist(x, y), -1.0f, r);
                const float head = Band(dist(x, (y - 12.0f) * 0.85f), -1.0f, 24.0f);
                const float hair = y > 12.0f - look.hairLength ? Band(dist(x, (y - 16.0f) * 0.9f), -1.0f, 28.0f) * (1.0f - head * (y < 22.0f ? 1.0f : 0.0f)) : 0.0f;
                const float coat = Band(dist(x * 0.62f, y + 62.0f), -1.0f, 40.0f) * disc;
                float c[3];
                for (int k = 0; k < 3; ++k) {
                    c[k] = look.disc[k];
                    c[k] = c[k] + (look.coat[k] - c[k]) * coat;
                    c[k] = c[k] + (look.hair[k] - c[k]) * hair;
                    c[k] = c[k] + (look.skin[k] - c[k]) * head;
                }
                const size_t i = (static_cast<size_t>(py) * kSize + px) * 4;
                for (int k = 0; k < 3; ++k) rgba[i + k] = static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
                rgba[i + 3] = static_cast<std::uint8_t>(std::lround(disc * 255.0f));
            }
        }
        ok = ok && platform::WritePng((portraits / (std::string(look.name) + ".png")).string(), kSize, kSize, rgba);
    }
    if (!ok) {
        std::fprintf(stderr, "controlicons: cannot write the mission pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
