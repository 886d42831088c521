#include "platform/scene/Engine.h"
#include "platform/scene/Time.h"

namespace platform {
namespace {
Engine::TimeState& T() { return Engine::Instance().time; }
}  // namespace

float Time::deltaTime() { return T().deltaTime; }
float Time::unscaledDeltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
void Time::set_fixedDeltaTime(float v) {
    if (v > 0.0001f) T().fixedDeltaTime = v;
}
float Time::fixedUnscaledDeltaTime() { return T().timeScale > 0 ? T().fixedDeltaTime / T().timeScale : T().fixedDeltaTime; }
float Time::timeScale() { return T().timeScale; }
void Time::set_timeScale(float v) { T().timeScale = v < 0 ? 0 : v; }
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
double Time::timeAsDouble() { return T().inFixedStep ? T().fixedTime : T().time; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
float Time::timeSinceLevelLoad() { return static_cast<float>(timeAsDouble() - T().levelLoadTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(T().realtime); }
double Time::realtimeSinceStartupAsDouble() { return T().realtime; }
int Time::frameCount() { return T().frameCount; }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
void Time::set_maximumDeltaTime(float v) { T().maximumDeltaTime = v; }
bool Time::inFixedTimeStep() { return T().inFixedStep; }
float Time::smoothDeltaTime() { return T().smoothDeltaTime; }

}  // namespace platform
