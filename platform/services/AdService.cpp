#include "platform/services/AdService.h"

#include <exception>
#include <utility>

#include "platform/core/Log.h"

namespace platform {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::Rewarded: return "Rewarded";
        case AdFormat::Banner: return "Banner";
        case AdFormat::AdaptiveBanner: return "AdaptiveBanner";
        case AdFormat::MediumRectangle: return "MediumRectangle";
        case AdFormat::AppOpen: return "AppOpen";
    }
    return "?";
}

AdService::AdService() {
    // Room for a frame's notices, so a failed load's retry allocates nothing.
    pending_.reserve(16);
    delivering_.reserve(16);
}

void AdService::Notify(AdNotice notice) {
    std::lock_guard<std::mutex> hold(lock_);
    pending_.push_back(std::move(notice));
}

void AdService::DeliverNotices() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (pending_.empty()) return;
        delivering_.swap(pending_);
    }
    // The listener is read per notice: one that leaves during the delivery hears no more.
    for (const AdNotice& notice : delivering_) {
        if (!listener_) continue;
        try {
            listener_->OnAdNotice(notice);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
    delivering_.clear();
}

void AdService::DropNotices() {
    std::lock_guard<std::mutex> hold(lock_);
    pending_.clear();
}

}  // namespace platform
