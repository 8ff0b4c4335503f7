/*
 * Passes frames between two threads through one back buffer guarded by one mutex. start sizes the
 * buffer and opens the hand-over, offer fills it and says whether the receiver must be called,
 * take swaps it out, and stop closes it again.
 */
#include "camera/uvc/zx_scamera_handoff.h"

#include <cstring>

#include "camera/base/bitmap_header.h"

void ZxSFrameHandOff::start(int width, int height) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    m_back.assign(static_cast<size_t>(frameRowBytes(m_width)) * static_cast<size_t>(m_height), 0);
    m_waiting = false;
    m_accepting = !m_back.empty();
}

void ZxSFrameHandOff::stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accepting = false;
    m_waiting = false;
}

bool ZxSFrameHandOff::offer(const void* data, int width, int height, const Exchange& exchange) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_accepting || !data || width != m_width || height != m_height) return false;
    if (!exchange || !exchange(m_back)) {
        std::memcpy(m_back.data(), data, m_back.size());
        ++m_copied;
    }
    // The call made for the earlier frame is still pending and will pick up this newer one, so no
    // second call is asked for.
    if (m_waiting) {
        ++m_overwritten;
        return false;
    }
    m_waiting = true;
    return true;
}

bool ZxSFrameHandOff::take(std::vector<unsigned char>& frame) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // offer copies m_back.size() bytes, so a buffer of another size must not be swapped in; the
    // frame then stays waiting.
    if (!m_waiting || frame.size() != m_back.size()) return false;
    m_waiting = false;
    frame.swap(m_back);
    return true;
}

bool ZxSFrameHandOff::accepting() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepting;
}

unsigned long long ZxSFrameHandOff::overwritten() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_overwritten;
}

unsigned long long ZxSFrameHandOff::copied() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_copied;
}
