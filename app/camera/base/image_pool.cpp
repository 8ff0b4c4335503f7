/*
 * Copies frames into QImages whose buffers return to the pool when the last image sharing them is
 * gone. copyOf takes a buffer, ties it to a Lease and gives QImage giveBack as its cleanup
 * function. The mutex guards the free list and the one buffer size it holds.
 */
#include "camera/base/image_pool.h"

#include <cstring>
#include <new>

// What an image on a pool buffer holds until it goes: the buffer and the
// pool it returns to (the pool lives as long as one of its images does).
struct ZxImagePool::Lease {
    std::shared_ptr<ZxImagePool> pool;
    std::unique_ptr<uchar[]> bytes;
    std::size_t size;
};

std::shared_ptr<ZxImagePool> ZxImagePool::create(std::size_t keepBytes) {
    // The constructor is private, which rules out make_shared; copyOf needs the shared ownership
    // for shared_from_this.
    return std::shared_ptr<ZxImagePool>(new ZxImagePool(keepBytes));
}

std::unique_ptr<uchar[]> ZxImagePool::take(std::size_t bytes) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Another frame size: the kept buffers no longer fit.
        if (bytes != m_bytes) {
            m_free.clear();
            m_bytes = bytes;
        }
        if (!m_free.empty()) {
            std::unique_ptr<uchar[]> buffer = std::move(m_free.back());
            m_free.pop_back();
            return buffer;
        }
    }
    // Allocated outside the lock and left uninitialised, as copyOf overwrites every byte.
    return std::unique_ptr<uchar[]>(new (std::nothrow) uchar[bytes]);
}

void ZxImagePool::giveBack(void* info) {
    // Declared before the lock, so it is destroyed after the unlock: the lease may hold the last
    // reference to the pool and its mutex.
    std::unique_ptr<Lease> lease(static_cast<Lease*>(info));
    ZxImagePool& pool = *lease->pool;
    std::lock_guard<std::mutex> lock(pool.m_mutex);
    if (lease->size != pool.m_bytes) return;
    // With m_keepBytes 100 and buffers of 40, two are kept and a third is freed with its lease.
    if (pool.m_free.empty() || (pool.m_free.size() + 1) * lease->size <= pool.m_keepBytes)
        pool.m_free.push_back(std::move(lease->bytes));
}

QImage ZxImagePool::copyOf(const uchar* rows, std::size_t available, int width, int height,
                           QImage::Format format) {
    if (!rows || width <= 0 || height <= 0 || width > 65535 || height > 65535) return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rounds the row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, giving 16 bytes.
    const std::size_t stride = (std::size_t(width) * depth + 31) / 32 * 4;
    const std::size_t size = stride * std::size_t(height);
    if (size > available) return QImage();
    std::unique_ptr<uchar[]> bytes = take(size);
    if (!bytes) return QImage();
    std::memcpy(bytes.get(), rows, size);
    uchar* data = bytes.get();
    auto* lease = new (std::nothrow) Lease{shared_from_this(), std::move(bytes), size};
    if (!lease) return QImage();
    QImage image(data, width, height, qsizetype(stride), format, &ZxImagePool::giveBack, lease);
    // A null image has not taken the lease over, so it is returned here.
    if (image.isNull()) giveBack(lease);
    return image;
}

std::size_t ZxImagePool::freeBuffers() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_free.size();
}
