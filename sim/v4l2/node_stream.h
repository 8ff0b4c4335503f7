#pragma once
// A capture node's stream: the formats it offers (the camera's own, then
// packed RGB and BGR as libv4l2 converts them), its buffers, and the
// producer thread that fills the queued buffers with the camera's frames at
// its frame rate. Called under the simulator lock unless said otherwise;
// answers 0 or an errno.
#include <linux/videodev2.h>

#include <mutex>

#include "sim/v4l2/sim_state.h"

namespace vandrel::v4l2sim::detail {

using Lock = std::unique_lock<std::mutex>;

int EnumFormat(const SimCamera& camera, v4l2_fmtdesc& desc);
int EnumFrameSizes(const SimCamera& camera, v4l2_frmsizeenum& size);
// TRY_FMT (set false) and S_FMT.
int SetFormat(OpenNode& node, v4l2_format& format, bool set);
void GetFormat(const OpenNode& node, v4l2_format& format);
// The format a node has before the program sets one: the camera's first.
NodeFormat FirstFormat(const SimCamera& camera);

int RequestBuffers(OpenNode& node, v4l2_requestbuffers& request);
int QueryBuffer(OpenNode& node, v4l2_buffer& buffer);
int QueueBuffer(OpenNode& node, v4l2_buffer& buffer);
// May wait (a blocking node) with `lock` released meanwhile.
int DequeueBuffer(OpenNode& node, v4l2_buffer& buffer, Lock& lock);
int StreamOn(const std::shared_ptr<OpenNode>& node);
// Ends the producer (joined with `lock` released) and takes every buffer back.
void StreamOff(OpenNode& node, Lock& lock);
// The buffer at the mapping offset `offset`, or null.
std::shared_ptr<Buffer> BufferAt(const OpenNode& node, int64_t offset);
// Tells the node's waiters that its camera is gone.
void NotifyGone(OpenNode& node);

}  // namespace vandrel::v4l2sim::detail
