/*
 * Initialize, Load and Show answer by queueing a notice through Notify, so the listener hears of
 * it from a later DeliverNotices and not inside the call. The banner methods queue nothing: they
 * edit a list of records keyed by format and unit id together, and the query methods read that
 * list back.
 */
#include "platform/services/DesktopAds.h"

#include <algorithm>

namespace platform {

void DesktopAds::Initialize(const std::string&) {
    AdNotice notice;
    notice.kind = AdNoticeKind::Initialized;
    Notify(std::move(notice));
}

void DesktopAds::Load(AdFormat format, const std::string&) {
    AdNotice notice;
    notice.kind = AdNoticeKind::LoadFailed;
    notice.format = format;
    notice.errorCode = kNoNetwork;
    notice.message = "no ad network";
    Notify(std::move(notice));
}

// Load never yields an ad, so showing one can only fail, whatever the unit or placement.
void DesktopAds::Show(AdFormat format, const std::string&, const std::string&) {
    AdNotice notice;
    notice.kind = AdNoticeKind::DisplayFailed;
    notice.format = format;
    notice.errorCode = kNoNetwork;
    notice.message = "nothing loaded";
    Notify(std::move(notice));
}

void DesktopAds::CreateBanner(AdFormat format, const std::string& unitId, AdPosition position) {
    // A format and unit id have at most one record: creating it again moves the banner and keeps
    // its visibility, while a new one starts hidden.
    if (Banner* b = Find(format, unitId)) {
        b->position = position;
        return;
    }
    banners_.push_back(Banner{format, unitId, position, false});
}

void DesktopAds::SetBannerVisible(AdFormat format, const std::string& unitId, bool visible) {
    // An unknown banner is ignored, not created.
    if (Banner* b = Find(format, unitId)) b->visible = visible;
}

void DesktopAds::DestroyBanner(AdFormat format, const std::string& unitId) {
    banners_.erase(std::remove_if(banners_.begin(), banners_.end(),
                                  [&](const Banner& b) { return b.format == format && b.unitId == unitId; }),
                   banners_.end());
}

bool DesktopAds::BannerExists(AdFormat format, const std::string& unitId) const { return Find(format, unitId) != nullptr; }

bool DesktopAds::BannerVisible(AdFormat format, const std::string& unitId) const {
    const Banner* b = Find(format, unitId);
    return b && b->visible;
}

// The pointer leads into the vector, so adding or erasing a banner may invalidate it.
DesktopAds::Banner* DesktopAds::Find(AdFormat format, const std::string& unitId) {
    for (Banner& b : banners_)
        if (b.format == format && b.unitId == unitId) return &b;
    return nullptr;
}

const DesktopAds::Banner* DesktopAds::Find(AdFormat format, const std::string& unitId) const {
    return const_cast<DesktopAds*>(this)->Find(format, unitId);
}

}  // namespace platform
