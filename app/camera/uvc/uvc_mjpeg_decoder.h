#pragma once
// Decodes a camera's Motion-JPEG frames into packed R, G, B rows of the
// caller's buffer, straight into place. Frames that leave out the Huffman
// tables (as Motion-JPEG usually does) take the standard ones. The image's
// working memory is kept from frame to frame: once a frame of a size has
// been decoded, the next of that size allocates nothing.
#include <cstddef>
#include <cstdint>
#include <memory>

class UvcMjpegDecoder {
  public:
    UvcMjpegDecoder();
    ~UvcMjpegDecoder();
    UvcMjpegDecoder(const UvcMjpegDecoder&) = delete;
    UvcMjpegDecoder& operator=(const UvcMjpegDecoder&) = delete;

    // Reads an image's header; false when the bytes are no JPEG image. The
    // bytes must stay as they are until decode returns.
    bool readHeader(const uint8_t* jpeg, size_t bytes, int& width, int& height);
    // Decodes the image whose header was read last into its height's rows,
    // `bytesPerRow` apart (at least 3 x its width); false when its data fails
    // beyond repair (the rows then hold what was decoded). A frame cut short
    // decodes, grey below the cut.
    bool decode(uint8_t* rgb, size_t bytesPerRow);

  private:
    struct Session;
    std::unique_ptr<Session> m;
};
