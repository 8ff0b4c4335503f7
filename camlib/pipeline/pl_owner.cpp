/*
 * Default versions of the services a derived owner may override, plus the handling of its two
 * pipeline slots. Reading a frame fails here with -1, while counting processors and starting
 * workers function as they stand.
 */
#include "pipeline/pl_owner.h"

#include "base/log.h"
#include "base/processors.h"
#include "pipeline/pl_workers.h"

namespace vandrel {

PlOwner::~PlOwner() {
    PL_Delete(std::move(pipeline8));
    PL_Delete(std::move(pipeline16));
}

int PlOwner::ReadFrame(FrontBuffer&, uint32_t, uint32_t, const PlRect*,
                       const std::atomic<uint8_t>*) {
    return -1;
}

uint32_t PlOwner::ProcessorCount() const {
    return OnlineProcessorCount();
}

bool PlOwner::LaunchWorker(uint32_t, std::thread& thread, std::function<void()> body) {
    try {
        thread = std::thread(std::move(body));
        return true;
    } catch (const std::exception& e) {
        // A thread that cannot be started becomes a false result, so no exception reaches the
        // caller.
        VLOG_ERROR("ex = %s", e.what());
        return false;
    }
}

std::unique_ptr<PlPipeline> ReplaceSlot(PlOwner& owner, std::unique_ptr<PlPipeline>& slot,
                                        std::unique_ptr<PlPipeline> fresh) {
    PlLock slots(owner.slotMutex);
    // Without the lock nobody can be told; the swap itself is still one move.
    slot.swap(fresh);
    // The old pipeline's destructor stops its workers, so that is left to the caller, outside the
    // slot lock.
    return fresh;
}

PlResolution PlOwner::CurrentFrame() const {
    return model ? model->FrameOf(resIndex) : PlResolution{0, 0};
}

}  // namespace vandrel
