// The buffer records of the plug-ins: a host borrows the oldest queued video
// frame or still as a library buffer (TakeVideoBuffer, TakeStillBuffer) and
// gives it back (ReturnVideoBuffer, FreeStillBuffer). The queues keep each
// lent buffer, so one that comes back after its stream ended, or a still's
// buffer that belongs to the back queue, lands where it belongs.
#include <cstring>

#include "api/camera/base_impl.h"

namespace vandrel {

void BaseImpl::FillRecord(BufferRecord& record, const FrameQueues::LentFrame& frame) {
    record = BufferRecord{};
    if (!frame.data) return;
    record.data = frame.data;
    std::memcpy(&record.info, &frame.info, sizeof record.info);
    record.pixelFormat = frame.pixelFormat;
    record.still = frame.still;
    record.raw = frame.raw;
}

void BaseImpl::TakeVideoBuffer(BufferRecord* record) {
    if (!record) return;
    FillRecord(*record, queues_.Lend(FrameQueues::Queue::kPull));
    if (record->data) counters_.imagesPulled.fetch_add(1);
}

void BaseImpl::TakeStillBuffer(BufferRecord* record) {
    if (!record) return;
    FillRecord(*record, queues_.Lend(FrameQueues::Queue::kStill));
    if (record->data) counters_.stillsPulled.fetch_add(1);
}

void BaseImpl::ReturnVideoBuffer(BufferRecord* record) {
    if (!record) return;
    if (record->data) queues_.GiveBack(record->data);
    *record = BufferRecord{};
}

void BaseImpl::FreeStillBuffer(BufferRecord* record) {
    if (!record) return;
    if (record->data) queues_.GiveBack(record->data);
    *record = BufferRecord{};
}

}  // namespace vandrel
