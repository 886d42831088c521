#include "platform/scene/detail/SmallBlocks.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform::detail {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUseBlocks = false;
#else
constexpr bool kUseBlocks = true;
#endif

// Size classes of 16 bytes up to 1 KiB, carved from 64 KiB blocks that are kept for reuse.
class Store {
public:
    static constexpr std::size_t kGrain = 16, kClasses = 64, kBlock = 64 * 1024;

    void* Take(std::size_t size) {
        std::size_t k = ClassOf(size), bytes = (k + 1) * kGrain;
        std::lock_guard<std::mutex> lock(mutex_);
        if (FreeSlot* f = free_[k]) {
            free_[k] = f->next;
            return f;
        }
        if (static_cast<std::size_t>(end_[k] - cursor_[k]) < bytes) {
            blocks_.push_back(std::make_unique<std::byte[]>(kBlock));
            cursor_[k] = blocks_.back().get();
            end_[k] = cursor_[k] + kBlock;
        }
        void* p = cursor_[k];
        cursor_[k] += bytes;
        return p;
    }
    void Give(void* p, std::size_t size) {
        std::size_t k = ClassOf(size);
        std::lock_guard<std::mutex> lock(mutex_);
        auto* f = static_cast<FreeSlot*>(p);
        f->next = free_[k];
        free_[k] = f;
    }

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    static std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size + kGrain - 1) / kGrain - 1; }
    std::mutex mutex_;
    FreeSlot* free_[kClasses] = {};
    std::byte* cursor_[kClasses] = {};
    std::byte* end_[kClasses] = {};
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
};

Store& TheStore() {
    static Store* store = new Store();  // outlives every object, even at exit
    return *store;
}

}  // namespace

bool FitsSmallBlock(std::size_t size) { return kUseBlocks && size <= Store::kGrain * Store::kClasses; }
void* TakeSmallBlock(std::size_t size) { return TheStore().Take(size); }
void GiveSmallBlock(void* p, std::size_t size) noexcept { TheStore().Give(p, size); }

}  // namespace platform::detail
