/*
 * Components turn the enabling and disabling of their objects into calls on the ad controller,
 * which is looked up each time and skipped while none exists.
 */
#include "economy/AdCallers.h"

#include "economy/AdsManager.h"
#include "platform/scene/GameObject.h"

void Adscaller_Kelvora::OnEnable() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitial(IsReward);
    // With the object off again, the next SetActive(true) raises OnEnable anew.
    gameObject()->SetActive(false);
}

void BannerAds_Caller::OnEnable() {
    if (AdsManager* ads = AdsManager::Instance()) ads->HideBanner();
}

void BannerAds_Caller::OnDisable() {
    if (AdsManager* ads = AdsManager::Instance()) ads->HideBanner();
}

void BannerAds_Caller::BannerCalleGPr() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowBanner();
}

void AdsPrefabController::Awake() {
    if (first && first.get() != this) {
        platform::Object::Destroy(gameObject());
        return;
    }
    first = this;
    platform::Object::KeepAcrossLoads(gameObject());
}
