#pragma once
// The game's clocks: frame and physics-step lengths, game time (scaled, frozen at scale 0) and
// real time. Read during a physics step, deltaTime is the step's length.
namespace platform {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void set_fixedDeltaTime(float v);
    static float fixedUnscaledDeltaTime();
    static float timeScale();
    static void set_timeScale(float v);
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float fixedTime();
    static float timeSinceLevelLoad();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static int frameCount();
    static float maximumDeltaTime();
    static void set_maximumDeltaTime(float v);
    static bool inFixedTimeStep();
    static float smoothDeltaTime();
};

}  // namespace platform
