#pragma once
// Image buffers used again once the images on them are gone: a series that
// hands every frame over takes a buffer that is already mapped and warm
// instead of a fresh allocation per frame. Images may die on any thread.
#include <QImage>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class ZxImagePool : public std::enable_shared_from_this<ZxImagePool> {
  public:
    // Keeps free buffers of at most `keepBytes` together (one at least).
    static std::shared_ptr<ZxImagePool> create(std::size_t keepBytes);

    // An image of rows padded to four bytes, as the cameras' frame buffers
    // are, copied from `rows`; null for a bad size, fewer than the image's
    // bytes available, or no memory.
    QImage copyOf(const uchar* rows, std::size_t available, int width, int height,
                  QImage::Format format);
    std::size_t freeBuffers() const;

  private:
    explicit ZxImagePool(std::size_t keepBytes) : m_keepBytes(keepBytes) {}
    struct Lease;
    static void giveBack(void* lease);
    std::unique_ptr<uchar[]> take(std::size_t bytes);

    const std::size_t m_keepBytes;
    mutable std::mutex m_mutex;
    std::size_t m_bytes = 0;  // the size of the buffers kept
    std::vector<std::unique_ptr<uchar[]>> m_free;
};
