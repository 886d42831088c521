#pragma once
// Scene and template files: scene objects as JSON text, read and written through the type
// descriptors, so every described component can be set up in data.
//
//   {"renderSettings": {...},                      scenes only: fog, ambient light, sun
//    "objects": [                                  the root objects, in order
//      {"name": "Managers", "$id": 1,              "$id" only on objects that something links to
//       "tag": "GameController", "layer": "Default", "active": false, "static": true,
//       "position": {"x":0,"y":0,"z":0}, "rotation": {"x":0,"y":0,"z":0,"w":1}, "scale": {...},
//       "components": [{"$type": "SectorManager", "$id": 2, "SectorSize": 100.0}],
//       "children": [ ...objects... ]}]}
//
// Values left at their defaults (those of a new object or component) are not written. Members are written as the typed JSON text
// writes them; links as SceneLinks.h, meshes, materials and textures as RenderAssets.h.
// A template file holds one root object, the template.
//
// Reading never throws and never stops at a fault: an unknown type or member, a broken link, a
// bad value or cut-off text is reported with the file and the path of the fault, and the rest loads.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class GameObject;

struct SceneProblem {
    std::string file;
    std::string path;  // e.g. objects[0](Managers).components[2](SectorManager).SectorSize
    std::string message;
    std::string Text() const;
};

struct SceneLoad {
    std::vector<GameObject*> roots;
    std::vector<SceneProblem> problems;
    // Why the file as a whole did not read (missing, unreadable, cut off, no objects), as a problem
    // text; empty when it did, whatever faults its members had.
    std::string damage;
};

class SceneFile {
public:
    // Objects nest at most this deep (a root is level 1); deeper children are reported and left
    // out, since the hierarchy is walked recursively (waking, copying, destroying).
    static constexpr int kMaxObjectDepth = 1000;

    // Builds the objects of `text` into the scene being built (else the active scene), or as
    // templates. `file` names the text in problems.
    static SceneLoad Read(std::string_view text, const std::string& file, bool asTemplates = false);
    // The same for a data file (relative to the data folders).
    static SceneLoad ReadFile(const std::string& relative, bool asTemplates = false);

    // The text of the trees under `roots`; with `renderSettings` the scene-wide drawing settings too.
    static std::string Write(const std::vector<GameObject*>& roots, bool renderSettings,
                             std::vector<SceneProblem>* problems = nullptr);
    // Root objects of a loaded scene, as a scene file.
    static std::string WriteScene(int sceneHandle, std::vector<SceneProblem>* problems = nullptr);

    // Registers scene `name` with the scene manager, built from Scenes/<name>.json; each problem is
    // logged as an error. `more` (optional) adds what is still built in code, after the file's objects.
    static void RegisterScene(const std::string& name, std::function<void()> more = nullptr);
    // The damage (see SceneLoad) of the scene's file at its last load as a registered scene; empty
    // when it read or was never loaded.
    static std::string DamageOfScene(const std::string& name);
    static std::string ScenePath(const std::string& name) { return "Scenes/" + name + ".json"; }

    // The template `name`: one registered with Resources under that name, else the file
    // Templates/<name>.json read once and registered. Null when there is none (problems logged).
    static GameObject* FindTemplate(const std::string& name, std::vector<SceneProblem>* problems = nullptr);
    static std::string TemplatePath(const std::string& name) { return "Templates/" + name + ".json"; }

    // The project's tags and layers from TagsAndLayers.json ({"tags":[...],"layers":{"8":"Terrain"}}).
    static bool LoadTagsAndLayers(std::vector<SceneProblem>* problems = nullptr);
};

}  // namespace platform
