#pragma once
// The advertising offers' time limits, in seconds.

class GlobalConstant {
public:
    static constexpr float ActionsAdsTimeLimit = 20.0f;
    static constexpr float FreeGoldAdsTimeLimit = 40.0f;
};
