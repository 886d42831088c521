/*
 * Supplies the built-in values for the camera modes' and the collision's parameter sets. Each
 * LoadDefault gathers pairs of set name and table, filled through TableBuilder, and passes them to
 * FinishDefaults, the base class step that installs them. Configs whose sets start out alike go
 * through Same, which copies one table per name. Each list here includes a set named "Default",
 * because FinishDefaults makes that one current. The keys are plain strings that readers look up
 * by name, so renaming one here also means changing its readers and the parameter files.
 */
#include "camera/Configs.h"

#include <utility>
#include <vector>

using platform::Vector2;
using platform::Vector3;
using Sets = std::vector<std::pair<std::string, Config::ParamTable>>;

namespace {

// The table shared by the on-foot configs; `followCoef`, the pitch limits and the FOV vary by set.
Config::ParamTable ThirdPersonTable(float fov, float followCoef, float rotationYMax, float rotationYMin);

}  // namespace

// Small builder so each default table reads like the design's table.
struct TableBuilder {
    // Filled by the chained calls and emptied by Take, so one builder serves for one table.
    Config::ParamTable t;
    // The numbers are value, lower bound, upper bound: R("FOV", 60, 20, 100) starts at 60 in the
    // range 20 to 100. Returning the builder itself is what lets the calls chain.
    TableBuilder& R(const std::string& k, float v, float lo, float hi) { Config::AddRange(t, k, v, lo, hi); return *this; }
    TableBuilder& B(const std::string& k, bool v) { Config::AddBool(t, k, v); return *this; }
    TableBuilder& V3(const std::string& k, const Vector3& v) { Config::AddVector3(t, k, v); return *this; }
    // Vector entries, unlike R entries, carry no declared bounds.
    TableBuilder& V2(const std::string& k, const Vector2& v) { Config::AddVector2(t, k, v); return *this; }
    TableBuilder& S(const std::string& k, const std::string& v) { Config::AddString(t, k, v); return *this; }
    // The index is zero-based into the options, which are taken by value so that they can be moved
    // on into the record.
    TableBuilder& Sel(const std::string& k, int i, std::vector<std::string> o) { Config::AddSelection(t, k, i, std::move(o)); return *this; }
    // Moves the table out because its records are held by unique_ptr and cannot be copied by plain
    // assignment.
    Config::ParamTable Take() { return std::move(t); }
    // Goes through CopyTable so that the result owns its own records; the source stays usable for
    // further copies.
    static Config::ParamTable Copy(const Config::ParamTable& src) { return Config::CopyTable(src); }
};

namespace {

// Builds a fresh table on each call, so no two sets share records. The arguments should stay
// inside the ranges written beside them: fov in 20 to 100, rotationYMax in 0 to 80, rotationYMin
// in -80 to 0.
Config::ParamTable ThirdPersonTable(float fov, float followCoef, float rotationYMax, float rotationYMin) {
    // The temporary builder lives until the end of the return statement, long enough for Take to
    // move its table out.
    return TableBuilder()
        .R("FOV", fov, 20, 100)
        .R("Distance", 2, 0, 10)
        .R("RotationSpeedX", 8, 0, 10)
        .R("RotationSpeedY", 5, 0, 10)
        .R("RotationYMax", rotationYMax, 0, 80)
        .R("RotationYMin", rotationYMin, -80, 0)
        .V3("TargetOffset", Vector3::zero())
        .R("FollowCoef", followCoef, 0, 10)
        .R("Spring", 0, 0, 1)
        .R("DefaultYRotation", 0, -80, 80)
        .R("AutoYRotation", 0, 0, 1)
        .V2("DeadZone", Vector2::zero())
        .B("Orthographic", false)
        .Take();
}

// Gives both third-person configs the same twelve sets, built anew for each caller because the
// tables are moved away afterwards.
Sets ThirdPersonSets() {
    Sets sets;
    for (const char* name : {"Default", "Crouch", "Aim", "Sprint", "Ragdoll", "MeleeAim", "WallClimb", "BigFoot",
                             "MechSpider", "SuperFly", "SuperFlySprint", "SuperFlyNearWalls"}) {
        // Made a std::string so that the == tests below compare text; on const char* they would
        // compare addresses.
        std::string n = name;
        float fov = (n == "Aim" || n == "MeleeAim") ? 40.0f : 60.0f;
        // Sets not named here, including a newly added one, get a follow coefficient of 0.
        bool follows = n == "Default" || n == "Crouch" || n == "Sprint" || n == "Ragdoll";
        bool nearWalls = n == "SuperFlyNearWalls";
        // Traced through: "Aim" gets (40, 0, 80, -80), "Crouch" gets (60, 1, 80, -80) and
        // "SuperFlyNearWalls" gets (60, 0, 50, -50).
        sets.emplace_back(n, ThirdPersonTable(fov, follows ? 1.0f : 0.0f, nearWalls ? 50.0f : 80.0f, nearWalls ? -50.0f : -80.0f));
    }
    return sets;
}

// The flight list; the vehicle list inserts "DefaultYRotation" after "Spring".
Config::ParamTable FlyTable(bool withDefaultYRotation, const Vector3& targetOffset) {
    // A named builder rather than one chain, because an entry in the middle is optional; both
    // chains below fill this same table.
    TableBuilder b;
    b.R("FOV", 60, 20, 100)
        .R("Distance", 2, 0, 10)
        .R("RotationSpeedX", 8, 0, 10)
        .R("RotationSpeedY", 5, 0, 10)
        .R("RotationYMax", 80, 0, 80)
        .R("RotationYMin", -80, -80, 0)
        .V3("TargetOffset", targetOffset)
        .R("FollowCoef", 1, 0, 10)
        .R("Spring", 0, 0, 1);
    // Sits between the two chains to keep the entry's place in the ordered table. When the flag is
    // false the key is absent, not zero.
    if (withDefaultYRotation) b.R("DefaultYRotation", 0, -80, 80);
    // SpeedRollback, AutoTurnMinSpeed, AutoTurnMaxSpeed and AutoTurnAcceleration have lower bounds
    // above zero, so zero is outside their declared ranges.
    b.R("AutoYRotation", 0, 0, 1)
        .V2("DeadZone", Vector2::zero())
        .R("WhenRotateSpeed", 20, 0, 300)
        .R("SpeedRollback", 0.03f, 0.001f, 1)
        .R("AutoResetTimeout", 1, 0, 360)
        .R("AutoTurnMinSpeed", 5, 0.1f, 720)
        .R("AutoTurnMaxSpeed", 180, 1, 720)
        .R("AutoTurnAcceleration", 1.1f, 1, 10)
        .B("AutoReset", true)
        .B("Orthographic", false);
    return b.Take();
}

// Sets that all hold the same table.
Sets Same(std::initializer_list<const char*> names, const Config::ParamTable& table) {
    // Each name receives a deep copy, so the sets begin equal but can then be changed separately.
    // The names "Default" and "Glide" give two sets, in that order.
    Sets sets;
    for (const char* n : names) sets.emplace_back(n, TableBuilder::Copy(table));
    return sets;
}

}  // namespace

void ThirdPersonConfig::LoadDefault() { FinishDefaults(ThirdPersonSets()); }
// Same defaults as ThirdPersonConfig, but ClassName differs, so each class has its own parameter
// file.
void ThirdPersonConfigBIG::LoadDefault() { FinishDefaults(ThirdPersonSets()); }

// The temporary table outlives the call to Same, which only reads it.
void FlyConfig::LoadDefault() { FinishDefaults(Same({"Default", "Glide"}, FlyTable(false, Vector3::zero()))); }

// Four sets from the vehicle form of the flight table; they differ only in the target offset of
// "Tank".
void CarConfig::LoadDefault() {
    Sets sets;
    sets.emplace_back("Default", FlyTable(true, Vector3::zero()));
    sets.emplace_back("Bike", FlyTable(true, Vector3::zero()));
    // The only vehicle set with a nonzero offset: 4 along y and -2 along z.
    sets.emplace_back("Tank", FlyTable(true, Vector3(0, 4, -2)));
    sets.emplace_back("Helicopter", FlyTable(true, Vector3::zero()));
    // Moved, since the tables inside own their records and the list cannot be copied.
    FinishDefaults(std::move(sets));
}

void CollisionConfig::LoadDefault() {
    // Selection index 0 picks "Simple", so reordering the options would change the default.
    // ConeSegments starts at its lower bound of 3.
    auto table = TableBuilder()
                     .R("MinDistance", 0.5f, 0, 10)
                     .R("ReturnSpeed", 0.4f, 0, 1)
                     .R("ClipSpeed", 0.05f, 0, 1)
                     .S("IgnoreCollisionTag", "Player")
                     .S("TransparentCollisionTag", "CameraTransparent")
                     .R("TargetSphereRadius", 0.5f, 0, 1)
                     .R("RaycastTolerance", 0.5f, 0, 1)
                     .R("TargetClipSpeed", 0.1f, 0, 1)
                     .R("ReturnTargetSpeed", 0.1f, 0, 1)
                     .R("SphereCastRadius", 0.1f, 0, 1)
                     .R("SphereCastTolerance", 0.5f, 0, 1)
                     .Sel("CollisionAlgorithm", 0, {"Simple", "Spherical", "Volumetric"})
                     .V2("ConeRadius", Vector2(0.5f, 1.0f))
                     .R("ConeSegments", 3, 3, 10)
                     .R("HeadOffset", 1.6f, 0, 10)
                     .R("NearClipPlane", 0.01f, 0, 1)
                     .Take();
    // Both sets start with identical tuning; a parameter file can set them apart.
    FinishDefaults(Same({"Default", "Transformer"}, table));
}

void DeadConfig::LoadDefault() {
    Sets sets;
    // RotationSpeed may be negative here, from -10 to 10, while the other configs that have this
    // key start its range at 0.
    sets.emplace_back("Default", TableBuilder()
                                     .R("FOV", 60, 20, 100)
                                     .R("Distance", 2, 0, 10)
                                     .R("RotationSpeed", 0.5f, -10, 10)
                                     .R("Angle", 50, 0, 80)
                                     .V3("TargetOffset", Vector3::zero())
                                     .B("Collision", true)
                                     .B("Orthographic", false)
                                     .Take());
    FinishDefaults(std::move(sets));
}

void DebugConfig::LoadDefault() {
    Sets sets;
    // Has neither a distance nor pitch limits, so a reader must not expect those keys from this
    // config.
    sets.emplace_back("Default", TableBuilder()
                                     .R("FOV", 60, 20, 100)
                                     .B("Orthographic", false)
                                     .R("RotationSpeedX", 8, 0, 10)
                                     .R("RotationSpeedY", 5, 0, 10)
                                     .R("MoveSpeed", 0.5f, 0, 1)
                                     .Take());
    FinishDefaults(std::move(sets));
}

void EmptyConfig::LoadDefault() {
    Sets sets;
    // One entry is enough to make a "Default" set exist. There is no "FOV" key, unlike in the
    // other camera modes' tables.
    sets.emplace_back("Default", TableBuilder().B("Orthographic", false).Take());
    FinishDefaults(std::move(sets));
}

void FPSConfig::LoadDefault() {
    // Has no "Distance" key, unlike the third-person and flight tables.
    auto table = TableBuilder()
                     .R("FOV", 60, 20, 100)
                     .R("RotationSpeedX", 8, 0, 10)
                     .R("RotationSpeedY", 5, 0, 10)
                     .R("RotationYMax", 80, 0, 80)
                     .R("RotationYMin", -80, -80, 0)
                     .V3("TargetOffset", Vector3::zero())
                     .B("Orthographic", false)
                     .B("HideTarget", true)
                     .Take();
    FinishDefaults(Same({"Default", "Crouch"}, table));
}

void LookAtConfig::LoadDefault() {
    Sets sets;
    // Carries no rotation, distance or offset entries.
    sets.emplace_back("Default",
                      TableBuilder().R("FOV", 60, 20, 100).B("InterpolateTarget", true).B("Orthographic", false).Take());
    FinishDefaults(std::move(sets));
}

void OrbitConfig::LoadDefault() {
    Sets sets;
    // Pitch may reach 90 either way, beyond the 80 of the third-person and flight tables. Each
    // DragLimit vector holds a pair of numbers for one axis, -10 in x and 10 in y, not a point.
    sets.emplace_back("Default", TableBuilder()
                                     .R("FOV", 60, 20, 100)
                                     .R("ZoomSpeed", 2, 0, 10)
                                     .R("RotationSpeedX", 8, 0, 10)
                                     .R("RotationSpeedY", 5, 0, 10)
                                     .R("PanSpeed", 1, 0, 10)
                                     .R("RotationYMax", 90, 0, 90)
                                     .R("RotationYMin", -90, -90, 0)
                                     .B("DragLimits", false)
                                     .V2("DragLimitX", Vector2(-10, 10))
                                     .V2("DragLimitY", Vector2(-10, 10))
                                     .V2("DragLimitZ", Vector2(-10, 10))
                                     .B("DisablePan", false)
                                     .B("DisableZoom", false)
                                     .B("DisableRotation", false)
                                     .R("TargetInterpolation", 0.5f, 0, 1)
                                     .B("Orthographic", false)
                                     .Take());
    FinishDefaults(std::move(sets));
}

void RPGConfig::LoadDefault() {
    // Distance 10 lies between DistanceMin 2 and DistanceMax 50 only through the chosen numbers:
    // each has the separate range 0 to 100, which does not tie them together. Keep that order when
    // changing one; OrthoMin and OrthoMax are likewise independent entries.
    auto table = TableBuilder()
                     .R("FOV", 60, 20, 100)
                     .R("Distance", 10, 0, 100)
                     .R("DistanceMin", 2, 0, 100)
                     .R("DistanceMax", 50, 0, 100)
                     .R("ZoomSpeed", 0.5f, 0, 10)
                     .B("EnableZoom", true)
                     .R("DefaultAngleX", 45, -180, 180)
                     .B("EnableRotation", true)
                     .R("RotationSpeed", 8, 0, 10)
                     .R("AngleY", 50, 0, 85)
                     .R("AngleZoomMin", 50, 0, 85)
                     .V3("TargetOffset", Vector3::zero())
                     .R("Spring", 0, 0, 1)
                     .V2("DeadZone", Vector2::zero())
                     .B("Orthographic", false)
                     .R("OrthoMin", 1, 0, 100)
                     .R("OrthoMax", 50, 0, 100)
                     .Take();
    FinishDefaults(Same({"Default", "Interior"}, table));
}

void RTSConfig::LoadDefault() {
    Sets sets;
    // Holds the RPG keys with the same defaults, except TargetOffset, Spring and DeadZone, and
    // adds map and movement entries. ScreenBorderOffset has a lower bound of 1, so turning off
    // border movement is left to the ScreenBorderMove flag.
    sets.emplace_back("Default", TableBuilder()
                                     .R("FOV", 60, 20, 100)
                                     .R("Distance", 10, 0, 100)
                                     .R("DistanceMin", 2, 0, 100)
                                     .R("DistanceMax", 50, 0, 100)
                                     .R("ZoomSpeed", 0.5f, 0, 10)
                                     .B("EnableZoom", true)
                                     .B("EnableRotation", true)
                                     .R("DefaultAngleX", 45, -180, 180)
                                     .R("RotationSpeed", 8, 0, 10)
                                     .R("GroundOffset", 0, -100, 100)
                                     .R("AngleY", 50, 0, 85)
                                     .R("AngleZoomMin", 50, 0, 85)
                                     .B("FollowTargetY", true)
                                     .B("DraggingMove", true)
                                     .B("ScreenBorderMove", true)
                                     .R("ScreenBorderOffset", 10, 1, 500)
                                     .R("ScreenBorderSpeed", 1, 0, 10)
                                     .B("KeyMove", true)
                                     .R("MoveSpeed", 1, 0, 10)
                                     .V2("MapCenter", Vector2(0, 0))
                                     .V2("MapSize", Vector2(100, 100))
                                     .R("SoftBorder", 5, 0, 20)
                                     .B("DisableHorizontal", false)
                                     .B("DisableVertical", false)
                                     .R("DragMomentum", 1, 0, 3)
                                     .B("Orthographic", false)
                                     .R("OrthoMin", 1, 0, 100)
                                     .R("OrthoMax", 50, 0, 100)
                                     .Take());
    FinishDefaults(std::move(sets));
}
