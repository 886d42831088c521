/*
 * Turns analytics calls into debug log lines, written only while Debug::Verbose() holds. LogEvent
 * and EngineEvent share Describe, which formats parameter values through ValueText; the other
 * events join their arguments directly. The collection switch gates LogEvent alone and starts off,
 * so those events stay out of the log until it is turned on.
 */
#include "platform/services/DesktopAnalytics.h"

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/services/Services.h"

namespace platform {

namespace {
std::string ValueText(const std::variant<std::string, long long, double>& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<long long>(&v)) return std::to_string(*i);
    // Only a double is left here, so std::get cannot throw. %g keeps six significant digits: 0.5
    // gives "0.5", 1234567.0 gives "1.23457e+06".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::get<double>(v));
    return buf;
}
}  // namespace

std::string DesktopAnalytics::Describe(const std::string& name, const AnalyticsParameters& parameters) {
    std::string line = name;
    // Without parameters the name stands alone, with no brackets; "level" with n=3 and t=0.5 gives
    // "level (n=3, t=0.5)".
    if (parameters.empty()) return line;
    line += " (";
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (i) line += ", ";
        line += parameters[i].name + "=" + ValueText(parameters[i].value);
    }
    return line + ")";
}

void DesktopAnalytics::Start(ReadyCallback ready) {
    // The callback moves into the posted job, which must own it after Start returns. An empty one
    // posts nothing, since calling it would throw.
    if (ready) Services::Post([ready = std::move(ready)] { ready(true, "Available"); });
}

void DesktopAnalytics::SetCollectionEnabled(bool on) { collecting_ = on; }

void DesktopAnalytics::SetUserProperty(const std::string& name, const std::string&) {
    if (Debug::Verbose()) Debug::Log("Analytics user property set: " + name);
}

void DesktopAnalytics::LogEvent(const std::string& name, const AnalyticsParameters& parameters) {
    if (collecting_ && Debug::Verbose()) Debug::Log("Analytics event: " + Describe(name, parameters));
}

void DesktopAnalytics::DesignEvent(const std::string& name) {
    if (Debug::Verbose()) Debug::Log("Analytics design event: " + name);
}

void DesktopAnalytics::ProgressionEvent(int status, const std::string& name) {
    if (Debug::Verbose()) Debug::Log("Analytics progression event: " + name + " status " + std::to_string(status));
}

void DesktopAnalytics::AdEvent(int action, int adType, const std::string& network, const std::string& placement) {
    if (Debug::Verbose())
        Debug::Log("Analytics ad event: action " + std::to_string(action) + ", type " + std::to_string(adType) + ", " + network + ", " + placement);
}

void DesktopAnalytics::EngineEvent(const std::string& name, const AnalyticsParameters& parameters) {
    if (Debug::Verbose()) Debug::Log("Analytics engine event: " + Describe(name, parameters));
}

}  // namespace platform
