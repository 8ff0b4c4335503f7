// Image transfers: what the source says of the image, and the native,
// memory and file transfers with their sizes, failures and state changes.
// Fields of the protocol's packed structures go into EXPECT_EQ with a unary +
// (by value): the macro would otherwise bind a misaligned reference.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fakes/source_rig.h"
#include "twain/device/test_pattern.h"
#include "twain/protocol/fix32.h"
#include "twain/xfer/bitmap_layout.h"
#include "twain/xfer/image_geometry.h"

namespace vandrel::twain::testing {
namespace {

// Builds the pixel bytes that a transfer of this size should deliver, rows padded to the stride.
// The vector starts out zeroed, so bytes the pattern does not touch are expected to be zero.
std::vector<uint8_t> Pattern(ImageSize size) {
    const ImageGeometry image = GeometryOf(size);
    std::vector<uint8_t> bytes(image.bytes);
    FillTestPattern(bytes.data(), image.width, image.height, image.stride);
    return bytes;
}

// Copies the value out because the fields of a BMP file header lie at offsets such as 2 and 10,
// where a direct 32-bit read would be misaligned. The caller must have checked that the bytes are
// there.
template <typename T>
T At(const std::string& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Fills in only what the application supplies. BytesWritten starts at a marker value, so a source
// that fails without resetting it to 0 is noticed.
TW_IMAGEMEMXFER MemoryRequest(void* buffer, TW_UINT32 length, TW_UINT32 flags) {
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory.Flags = flags;
    xfer.Memory.Length = length;
    xfer.Memory.TheMem = buffer;
    xfer.BytesWritten = 0xDEAD;
    return xfer;
}

// A row takes three bytes a pixel, rounded up to a multiple of 4: 1001 pixels are 3003 bytes and
// become 3004, while 2592 pixels are 7776 and need no padding. The test checks that the setup
// query, the image info, the DIB and the memory transfer all agree on the resulting sizes.
TEST(Transfers, SizesFollowThePaddedStride) {
    struct Row {
        ImageSize size;
        uint32_t stride;
        uint32_t bytes;
    } rows[] = {
        {{2592, 1944}, 7776, 15116544},
        {{1001, 7}, 3004, 3004 * 7},
        {{1, 1}, 4, 4},
        {{2, 3}, 8, 24},
        {{3, 2}, 12, 24},
        {{5, 1}, 16, 16},
    };
    for (const Row& row : rows) {
        const std::string name =
            std::to_string(row.size.width) + "x" + std::to_string(row.size.height);
        EXPECT_EQ(RowStride(row.size.width), row.stride) << name;
        SourceRig rig;
        *rig.knobs = DeviceKnobs{row.size};
        rig.ToState(6);

        TW_SETUPMEMXFER setup{};
        ASSERT_EQ(rig.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
        // All three sizes are the whole image, so an application that follows the advice gets it
        // in a single call.
        EXPECT_EQ(+setup.MinBufSize, row.bytes) << name;
        EXPECT_EQ(+setup.MaxBufSize, row.bytes) << name;
        EXPECT_EQ(+setup.Preferred, row.bytes) << name;

        TW_IMAGEINFO info{};
        ASSERT_EQ(rig.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        EXPECT_EQ(+info.ImageWidth, static_cast<TW_INT32>(row.size.width));
        EXPECT_EQ(+info.ImageLength, static_cast<TW_INT32>(row.size.height));

        TW_HANDLE dib = nullptr;
        ASSERT_EQ(rig.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
        // The block is a 40-byte header with the pixels right behind it; for the 1x1 image that
        // makes 44 bytes.
        EXPECT_EQ(rig.memory.Size(dib), 40 + row.bytes) << name;
        BitmapInfoHeader header;
        std::memcpy(&header, rig.memory.Lock(dib), sizeof header);
        rig.memory.Unlock(dib);
        EXPECT_EQ(+header.biSizeImage, row.bytes) << name;
        // The application owns the DIB once it is handed over and has to free it.
        rig.memory.Free(dib);

        // The native transfer left the source in state 7. It has to be ended, and a new
        // MSG_XFERREADY sent, before the memory transfer can start from state 6.
        TW_PENDINGXFERS pending{};
        rig.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        rig.source->NotifyDsm(MSG_XFERREADY);
        std::vector<uint8_t> buffer(row.bytes);
        TW_IMAGEMEMXFER xfer = MemoryRequest(buffer.data(), row.bytes, TWMF_APPOWNS | TWMF_POINTER);
        ASSERT_EQ(rig.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_XFERDONE) << name;
        EXPECT_EQ(+xfer.BytesPerRow, row.stride) << name;
        EXPECT_EQ(+xfer.Rows, row.size.height) << name;
        EXPECT_EQ(+xfer.Columns, row.size.width) << name;
        EXPECT_EQ(+xfer.BytesWritten, row.bytes) << name;
    }
}

// Structures are filled with 0xAB before the calls, so a field that the source forgets to write
// cannot pass for a zero.
TEST(Transfers, DescriptionsOfTheImage) {
    SourceRig rig;
    rig.knobs->size = {1001, 600};
    rig.ToState(6);
    TW_IMAGEINFO info;
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(rig.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(Fix32ToDouble(info.XResolution), 0);
    EXPECT_EQ(Fix32ToDouble(info.YResolution), 0);
    EXPECT_EQ(info.SamplesPerPixel, 3);
    // The whole array is compared: four entries of 8, and the rest must really be written as 0.
    const TW_INT16 bits[8] = {8, 8, 8, 8, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(info.BitsPerSample, bits, sizeof bits), 0);
    EXPECT_EQ(info.BitsPerPixel, 24);
    EXPECT_EQ(info.Planar, kFalse);
    EXPECT_EQ(info.PixelType, TWPT_RGB);
    EXPECT_EQ(info.Compression, TWCP_NONE);

    // Setting a layout is accepted but has no effect. The frame passed in is filler, and the
    // queries still report the full image.
    TW_IMAGELAYOUT layout;
    std::memset(&layout, 0xAB, sizeof layout);
    ASSERT_EQ(rig.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
        ASSERT_EQ(rig.Call(DG_IMAGE, DAT_IMAGELAYOUT, msg, &layout), TWRC_SUCCESS);
        EXPECT_EQ(Fix32ToDouble(layout.Frame.Left), 0);
        EXPECT_EQ(Fix32ToDouble(layout.Frame.Top), 0);
        EXPECT_EQ(Fix32ToDouble(layout.Frame.Right), 1001) << "the full image, set or not";
        EXPECT_EQ(Fix32ToDouble(layout.Frame.Bottom), 600);
        EXPECT_EQ(+layout.DocumentNumber, 0u);
        EXPECT_EQ(+layout.PageNumber, 0u);
        EXPECT_EQ(+layout.FrameNumber, 0u);
    }

    TW_PALETTE8 palette;
    std::memset(&palette, 0xAB, sizeof palette);
    ASSERT_EQ(rig.Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS);
    EXPECT_EQ(palette.NumColors, 0);
    EXPECT_EQ(palette.PaletteType, 2);
    // With no colours to report, the table is left as the application passed it.
    EXPECT_EQ(palette.Colors[0].Index, 0xAB) << "colours not written";

    // The size is asked for anew on each call, so the loss of the image shows at once. The query
    // still succeeds and answers with fixed sizes.
    rig.knobs->size = {0, 0};
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(rig.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(+setup.MinBufSize, 16384u) << "without an image";
    EXPECT_EQ(+setup.MaxBufSize, 65535u);
    EXPECT_EQ(+setup.Preferred, 65535u);
}

// The DIB goes to the application as a moveable, unlocked global block that it must free. Its rows
// run bottom-up, which a positive height stands for.
TEST(Transfers, NativeTransferHandsOverADib) {
    SourceRig rig;
    rig.knobs->size = {1001, 5};
    rig.ToState(6);
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(rig.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
    EXPECT_EQ(rig.state(), 7u);
    EXPECT_TRUE(rig.memory.IsMoveable(dib));
    EXPECT_EQ(rig.memory.LockCount(dib), 0) << "handed over unlocked";
    // The pointer is good only until the block is unlocked, so header and pixels are both checked
    // before that.
    const auto* bytes = static_cast<const uint8_t*>(rig.memory.Lock(dib));
    BitmapInfoHeader header;
    std::memcpy(&header, bytes, sizeof header);
    EXPECT_EQ(+header.biSize, 40u);
    EXPECT_EQ(+header.biWidth, 1001);
    EXPECT_EQ(+header.biHeight, 5) << "positive: bottom-up";
    EXPECT_EQ(+header.biPlanes, 1);
    EXPECT_EQ(+header.biBitCount, 24);
    EXPECT_EQ(+header.biCompression, 0u);
    EXPECT_EQ(+header.biSizeImage, 3004u * 5);
    EXPECT_EQ(+header.biXPelsPerMeter, 0);
    EXPECT_EQ(+header.biClrUsed, 0u);
    const std::vector<uint8_t> expected = Pattern({1001, 5});
    EXPECT_EQ(std::memcmp(bytes + 40, expected.data(), expected.size()), 0);
    rig.memory.Unlock(dib);
    rig.memory.Free(dib);
    // Nothing else may stay allocated: the block handed over was the only one.
    EXPECT_EQ(rig.memory.LiveBlocks(), 0u);

    // The source is in state 7 now, and a transfer may start only in state 6.
    TW_HANDLE again = nullptr;
    EXPECT_EQ(rig.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &again), TWRC_FAILURE);
    EXPECT_EQ(rig.Status(), TWCC_SEQERROR) << "one transfer per MSG_XFERREADY";
}

// A native transfer that fails leaves the state at 6, so the application can try again, and it
// must neither hand over a handle nor leak the block. A call made too early, in state 5, gets a
// sequence error instead of an operation error.
TEST(Transfers, FailedNativeTransferStaysInState6) {
    struct Row {
        const char* what;
        ImageSize size;
        bool failCopy;
        bool failAlloc;
    } rows[] = {
        {"camera unplugged (no size)", {0, 0}, false, false},
        {"the copy fails", {64, 48}, true, false},
        {"no memory", {64, 48}, false, true},
    };
    for (const Row& row : rows) {
        SourceRig rig;
        rig.knobs->size = row.size;
        rig.knobs->failCopy = row.failCopy;
        rig.ToState(6);
        // Switched on only after state 6 is reached, so that just the transfer's own allocation
        // fails.
        rig.memory.FailAllocations(row.failAlloc);
        // Starts as a non-null value to prove that the source itself clears the handle.
        TW_HANDLE dib = reinterpret_cast<TW_HANDLE>(0x55);
        EXPECT_EQ(rig.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_FAILURE) << row.what;
        EXPECT_EQ(dib, nullptr) << row.what;
        EXPECT_EQ(rig.Status(), TWCC_OPERATIONERROR) << row.what;
        EXPECT_EQ(rig.state(), 6u) << row.what;
        EXPECT_EQ(rig.memory.LiveBlocks(), 0u) << "a failed DIB is freed; " << row.what;
    }
    SourceRig rig;
    rig.ToState(5);
    TW_HANDLE dib = nullptr;
    EXPECT_EQ(rig.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_FAILURE);
    EXPECT_EQ(rig.Status(), TWCC_SEQERROR);
}

// When the buffer holds the whole image, the source copies straight into it and finishes in one
// call. The buffer may be given as an address or as a global block's handle; without flags it is
// taken as an address.
TEST(Transfers, MemoryTransferFillsABufferThatHoldsTheImageInOneCall) {
    const ImageSize size{1001, 9};
    const std::vector<uint8_t> expected = Pattern(size);
    struct Row {
        const char* what;
        TW_UINT32 flags;
        bool handle;
        TW_UINT32 extra;  // buffer bytes beyond the image
    } rows[] = {
        {"pointer", TWMF_APPOWNS | TWMF_POINTER, false, 0},
        {"no flags: an address", 0, false, 100},
        {"a global block's handle", TWMF_APPOWNS | TWMF_HANDLE, true, 0},
    };
    for (const Row& row : rows) {
        SourceRig rig;
        rig.knobs->size = size;
        rig.ToState(6);
        const TW_UINT32 length = static_cast<TW_UINT32>(expected.size()) + row.extra;
        const win::HGlobal block = rig.memory.Alloc(win::kGmemMoveable, length);
        // The address is kept to check later that the block has not moved.
        void* address = rig.memory.Lock(block);
        TW_IMAGEMEMXFER xfer = MemoryRequest(row.handle ? block : address, length, row.flags);
        // In the handle row the source has to lock the block itself, so the test gives up its own
        // lock first. The count must then be back at 0 after the call; in the pointer rows the
        // test's lock remains and the count is 1.
        if (row.handle) rig.memory.Unlock(block);
        ASSERT_EQ(rig.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_XFERDONE) << row.what;
        EXPECT_EQ(rig.state(), 7u);
        EXPECT_EQ(+xfer.BytesWritten, expected.size()) << row.what;
        EXPECT_EQ(+xfer.YOffset, 0u);
        EXPECT_EQ(+xfer.Rows, 9u);
        EXPECT_EQ(xfer.Compression, TWCP_NONE);
        const TW_MEMREF buffer = xfer.Memory.TheMem;  // by value: the member is packed
        EXPECT_EQ(buffer, row.handle ? block : address) << "the application's buffer";
        EXPECT_EQ(+xfer.Memory.Length, length);
        EXPECT_EQ(rig.memory.Size(block), length) << "never reallocated";
        // This lock is taken only for the comparison and is returned before the count is checked.
        const auto* bytes = static_cast<const uint8_t*>(rig.memory.Lock(block));
        EXPECT_EQ(bytes, address) << "never moved";
        EXPECT_EQ(std::memcmp(bytes, expected.data(), expected.size()), 0) << row.what;
        rig.memory.Unlock(block);
        EXPECT_EQ(rig.memory.LockCount(block), row.handle ? 0 : 1)
            << "the source's lock is given back";
        EXPECT_EQ(rig.deviceLog->copies, 1) << "straight into the buffer";
        rig.memory.Free(block);

        // The image went out whole, so another request is refused for its order in state 7,
        // whatever buffer it names.
        TW_IMAGEMEMXFER more = MemoryRequest(address, length, row.flags);
        EXPECT_EQ(rig.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &more), TWRC_FAILURE);
        EXPECT_EQ(rig.Status(), TWCC_SEQERROR) << "the transfer is done";
    }
}

// A buffer smaller than the image gets as many whole rows as fit, the length divided by the stride
// and rounded down. 3004 * 4 + 3003 bytes hold 4 rows and leave 3003 bytes unused, so ten rows
// arrive as 4, 4 and 2. The call that delivers the last row returns TWRC_XFERDONE, the ones before
// it TWRC_SUCCESS.
TEST(Transfers, SmallerBuffersGetStripsOfWholeRows) {
    const ImageSize size{1001, 10};
    const std::vector<uint8_t> expected = Pattern(size);
    struct Row {
        const char* what;
        TW_UINT32 length;
        std::vector<uint32_t> rows;  // per call
    } rows[] = {
        {"three rows at a time", 3004 * 3, {3, 3, 3, 1}},
        {"a length between rows", 3004 * 4 + 3003, {4, 4, 2}},
        {"one row", 3004, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"one byte short of the image", 3004 * 10 - 1, {9, 1}},
    };
    for (const Row& row : rows) {
        SourceRig rig;
        rig.knobs->size = size;
        rig.ToState(6);
        std::vector<uint8_t> buffer(row.length);
        std::vector<uint8_t> received;
        // The row at which the next strip must begin; the source has to remember this from call to
        // call.
        uint32_t nextRow = 0;
        for (size_t call = 0; call < row.rows.size(); ++call) {
            // Made anew for each call because the source writes its answers into the same
            // structure.
            TW_IMAGEMEMXFER xfer =
                MemoryRequest(buffer.data(), row.length, TWMF_APPOWNS | TWMF_POINTER);
            const bool last = call + 1 == row.rows.size();
            ASSERT_EQ(rig.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer),
                      last ? TWRC_XFERDONE : TWRC_SUCCESS)
                << row.what << ", call " << call;
            // The first strip already moves the source to state 7, and it stays there until the
            // transfer is ended.
            EXPECT_EQ(rig.state(), 7u);
            EXPECT_EQ(+xfer.Rows, row.rows[call]) << row.what << ", call " << call;
            EXPECT_EQ(+xfer.YOffset, nextRow) << row.what;
            EXPECT_EQ(+xfer.BytesPerRow, 3004u);
            EXPECT_EQ(+xfer.Columns, 1001u);
            EXPECT_EQ(+xfer.BytesWritten, row.rows[call] * 3004u) << row.what;
            // Only BytesWritten bytes count: after a short last strip the rest of the buffer still
            // holds the strip before it.
            received.insert(received.end(), buffer.begin(), buffer.begin() + xfer.BytesWritten);
            nextRow += xfer.Rows;
        }
        EXPECT_EQ(received, expected) << "the strips make the image; " << row.what;
        // The device is read once and the strips are cut from that copy, so they cannot mix rows
        // of different frames.
        EXPECT_EQ(rig.deviceLog->copies, 1) << "one image for all strips";
        TW_PENDINGXFERS pending{};
        EXPECT_EQ(rig.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    }
}

// Ending or resetting in the middle of an image must drop the rows not yet fetched. Otherwise the
// next transfer would continue the old image at row 4.
TEST(Transfers, StripsStopWithTheTransfer) {
    for (TW_UINT16 end : {MSG_ENDXFER, MSG_RESET}) {
        SourceRig rig;
        rig.knobs->size = {100, 10};
        rig.ToState(6);
        // Room for four rows: the ten-row image is cut short after its first strip, while the
        // four-row image that follows fits in one call.
        std::vector<uint8_t> buffer(RowStride(100) * 4);
        TW_IMAGEMEMXFER xfer =
            MemoryRequest(buffer.data(), static_cast<TW_UINT32>(buffer.size()), TWMF_POINTER);
        ASSERT_EQ(rig.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_SUCCESS);
        TW_PENDINGXFERS pending{};
        ASSERT_EQ(rig.Call(DG_CONTROL, DAT_PENDINGXFERS, end, &pending), TWRC_SUCCESS);
        EXPECT_EQ(rig.state(), 5u);
        // Both endings lead to state 5, so the source has to announce an image again before the
        // next transfer.
        rig.source->NotifyDsm(MSG_XFERREADY);
        rig.knobs->size = {100, 4};
        ASSERT_EQ(rig.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_XFERDONE)
            << "a new transfer takes a new image";
        EXPECT_EQ(+xfer.YOffset, 0u);
        // One copy for each transfer; the second did not reuse the first one's image.
        EXPECT_EQ(rig.deviceLog->copies, 2);
    }
}

// Unlike the native and file transfers, a failed memory transfer does move to state 7, and the
// application must end it. A failing device or a missing image gives TWCC_OPERATIONERROR; a buffer
// that cannot be used gives TWCC_BADVALUE.
TEST(Transfers, FailedMemoryTransferWritesNothingAndMovesTo7) {
    struct Row {
        const char* what;
        ImageSize size;
        bool failCopy;
        // A row of 64 pixels takes 192 bytes. 192 * 48 holds the image in one call, 192 makes the
        // source work in strips, and 191 is too short for even one row.
        TW_UINT32 length;
        bool nullBuffer;
        TW_UINT32 flags;
        TW_UINT16 cc;
    } rows[] = {
        {"the copy fails", {64, 48}, true, 64 * 3 * 48, false, TWMF_POINTER, TWCC_OPERATIONERROR},
        {"the copy for strips fails",
         {64, 48},
         true,
         64 * 3,
         false,
         TWMF_POINTER,
         TWCC_OPERATIONERROR},
        {"no camera", {0, 0}, false, 65536, false, TWMF_POINTER, TWCC_OPERATIONERROR},
        {"less than a row", {64, 48}, false, 64 * 3 - 1, false, TWMF_POINTER, TWCC_BADVALUE},
        {"no buffer", {64, 48}, false, 65536, true, TWMF_POINTER, TWCC_BADVALUE},
        {"a handle that names no block", {64, 48}, false, 65536, false, TWMF_HANDLE, TWCC_BADVALUE},
    };
    for (const Row& row : rows) {
        SourceRig rig;
        rig.knobs->size = row.size;
        rig.knobs->failCopy = row.failCopy;
        rig.ToState(6);
        std::vector<uint8_t> buffer(65536, 0xEE);
        void* address = row.nullBuffer ? nullptr : buffer.data();
        // In the handle row this address belongs to an ordinary vector, which the fake memory has
        // not handed out as a block.
        TW_IMAGEMEMXFER xfer = MemoryRequest(address, row.length, row.flags);
        EXPECT_EQ(rig.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE) << row.what;
        // The request came with a marker here, so the 0 must have been written by the source.
        EXPECT_EQ(+xfer.BytesWritten, 0u) << row.what;
        EXPECT_EQ(rig.Status(), row.cc) << row.what;
        EXPECT_EQ(rig.state(), 7u) << row.what;
        // Ending succeeds after a failure too, which is the application's way out of state 7.
        TW_PENDINGXFERS pending{};
        EXPECT_EQ(rig.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    }
}

// For a handle the source can ask for the block's real size and goes by that when the application
// claims more. The claim covers ten rows, but the block holds two.
TEST(Transfers, HandleBuffersAreWrittenNoFurtherThanTheirBlock) {
    SourceRig rig;
    rig.knobs->size = {100, 10};
    rig.ToState(6);
    const uint32_t stride = RowStride(100);
    // The application claims more than its block holds: the block's size wins.
    const win::HGlobal block = rig.memory.Alloc(win::kGmemMoveable, stride * 2);
    TW_IMAGEMEMXFER xfer = MemoryRequest(block, stride * 10, TWMF_HANDLE);
    ASSERT_EQ(rig.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_SUCCESS);
    // Two rows went out and eight are left, hence TWRC_SUCCESS above. The lock is released between
    // strips as well.
    EXPECT_EQ(+xfer.Rows, 2u);
    EXPECT_EQ(rig.memory.LockCount(block), 0);
    rig.memory.Free(block);
}

// The file is a 14-byte file header, the 40-byte info header and the padded rows, in that order:
// 54 + 3004 * 3 = 9066 bytes for this image.
TEST(Transfers, FileTransferWritesABmp) {
    SourceRig rig;
    rig.knobs->size = {1001, 3};
    rig.ToState(6);
    TW_SETUPFILEXFER setup{};
    std::strcpy(setup.FileName, "C:\\scans\\image.bmp");
    ASSERT_EQ(rig.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(rig.files.Content("C:\\scans\\image.bmp"), std::string()) << "made at once, empty";
    // The transfer takes no data from the caller; the name comes from the setup call before it.
    ASSERT_EQ(rig.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    EXPECT_EQ(rig.state(), 7u);
    EXPECT_EQ(rig.Status(), TWCC_SUCCESS);

    const std::string file = rig.files.Content("C:\\scans\\image.bmp").value();
    ASSERT_EQ(file.size(), 54u + 3004 * 3);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(At<uint32_t>(file, 2), 54u + 3004 * 3) << "bfSize";
    EXPECT_EQ(At<uint32_t>(file, 6), 0u) << "reserved";
    EXPECT_EQ(At<uint32_t>(file, 10), 54u) << "bfOffBits";
    // The info header starts at offset 14, so its width is at 18, its height at 22 and its bit
    // count at 28.
    EXPECT_EQ(At<uint32_t>(file, 14), 40u) << "biSize";
    EXPECT_EQ(At<int32_t>(file, 18), 1001);
    EXPECT_EQ(At<int32_t>(file, 22), 3);
    EXPECT_EQ(At<uint16_t>(file, 28), 24);
    const std::vector<uint8_t> expected = Pattern({1001, 3});
    EXPECT_EQ(std::memcmp(file.data() + 54, expected.data(), expected.size()), 0);
    // The image passes through a temporary global block, which the source must release itself
    // since the application never sees it.
    EXPECT_EQ(rig.memory.LiveBlocks(), 0u) << "the DIB is freed";
    EXPECT_EQ(rig.files.OpenFiles(), 0u);
}

// The image is fetched before the file is opened, so a failed copy leaves an earlier file alone.
// Once writing has begun, any failure removes the file, and the state stays at 6 for another try.
TEST(Transfers, FailedFileTransferLeavesNoFileAndStaysInState6) {
    struct Row {
        const char* what;
        bool failCopy;
        bool failCreate;
        // Ten bytes end inside the 54-byte headers and 1000 inside the pixels, so a failed write
        // is met in both parts.
        size_t writeLimit;  // 0: none
        // A failed close counts as a failed transfer, even though all writes before it succeeded.
        bool failClose;
    } rows[] = {
        {"the copy fails", true, false, 0, false},
        {"the file cannot be made", false, true, 0, false},
        {"the disk fills in the header", false, false, 10, false},
        {"the disk fills in the pixels", false, false, 1000, false},
        {"the close fails", false, false, 0, true},
    };
    for (const Row& row : rows) {
        SourceRig rig;
        rig.knobs->size = {1001, 3};
        rig.knobs->failCopy = row.failCopy;
        rig.ToState(6);
        TW_SETUPFILEXFER setup{};
        std::strcpy(setup.FileName, "C:\\scans\\image.bmp");
        ASSERT_EQ(rig.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
        // Gives the file contents after the setup call, standing for an older file that the
        // transfer is about to replace.
        rig.files.Put("C:\\scans\\image.bmp", "older");
        // Set only now because the setup call opens the file too and would otherwise fail first.
        if (row.failCreate) rig.files.FailOpen("C:\\scans\\image.bmp");
        if (row.writeLimit) rig.files.FailWritesAfter(row.writeLimit);
        rig.files.FailClose(row.failClose);
        EXPECT_EQ(rig.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE)
            << row.what;
        EXPECT_EQ(rig.Status(), TWCC_OPERATIONERROR) << row.what;
        EXPECT_EQ(rig.state(), 6u) << row.what;
        // True in the rows where the file was opened for writing; there it must be gone
        // afterwards.
        const bool written = !row.failCopy && !row.failCreate;
        EXPECT_EQ(rig.files.Content("C:\\scans\\image.bmp").has_value(), !written)
            << "a partial file is deleted, an untouched one stays; " << row.what;
        EXPECT_EQ(rig.memory.LiveBlocks(), 0u) << row.what;
        EXPECT_EQ(rig.files.OpenFiles(), 0u) << row.what;
    }
}

// Setup is accepted as early as state 4. It tries the file out at once: a missing one is made, an
// existing one keeps its content, and a path that cannot be opened is refused.
TEST(Transfers, SetupFileTransferNamesTheFile) {
    SourceRig rig;
    rig.ToState(4);
    TW_SETUPFILEXFER setup{};
    std::strcpy(setup.FileName, "C:\\scans\\first.bmp");
    ASSERT_EQ(rig.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(rig.source->transferFile(), "C:\\scans\\first.bmp");

    rig.files.Put("C:\\scans\\kept.bmp", "content");
    std::strcpy(setup.FileName, "C:\\scans\\kept.bmp");
    ASSERT_EQ(rig.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(rig.files.Content("C:\\scans\\kept.bmp"), "content") << "an existing file is kept";

    // On this refusal neither the stored name nor the condition code changes, so the return code
    // is the only sign of it.
    std::strcpy(setup.FileName, "C:\\missing\\image.bmp");
    EXPECT_EQ(rig.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_FAILURE);
    EXPECT_EQ(rig.source->transferFile(), "C:\\scans\\kept.bmp") << "the earlier name stays";
    EXPECT_EQ(rig.Status(), TWCC_SUCCESS) << "the condition code as it stood";

    // A name that fills the field without a terminator is cut to 255.
    std::memset(setup.FileName, 'a', sizeof setup.FileName);
    // Copies the nine characters without their terminator, so the field stays filled to its end.
    std::memcpy(setup.FileName, "C:\\scans\\", 9);
    ASSERT_EQ(rig.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(rig.source->transferFile().size(), 255u);
    EXPECT_EQ(rig.files.OpenFiles(), 0u);
}

// Each of the three queries opens a save dialog and returns the user's choice in the structure.
// The answer does not become the transfer's file; the application has to send it back with
// MSG_SET.
TEST(Transfers, SetupFileTransferQueriesAskTheUser) {
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
        SourceRig rig;
        rig.ToState(4);
        TW_SETUPFILEXFER setup{};
        rig.saveDialog.answer = "C:\\scans\\chosen.bmp";
        ASSERT_EQ(rig.Call(DG_CONTROL, DAT_SETUPFILEXFER, msg, &setup), TWRC_SUCCESS);
        EXPECT_STREQ(setup.FileName, "C:\\scans\\chosen.bmp");
        EXPECT_EQ(setup.Format, TWFF_BMP);
        EXPECT_EQ(rig.source->transferFile(), "") << "only MSG_SET names the transfer's file";
        // value() fails the test if no dialog was opened.
        const SaveFileQuestion& asked = rig.saveDialog.asked.value();
        EXPECT_EQ(asked.title, VWTEXT("Save Image File"));
        ASSERT_EQ(asked.filters.size(), 2u);
        EXPECT_EQ(asked.filters[0].description, VWTEXT("Image Files"));
        EXPECT_EQ(asked.filters[0].pattern, VWTEXT("*.bmp"));
        EXPECT_EQ(asked.filters[1].description, VWTEXT("All Files"));
        EXPECT_EQ(asked.filters[1].pattern, VWTEXT("*.*"));
        EXPECT_EQ(asked.defaultExtension, VWTEXT(".bmp"));

        // No answer stands for a cancelled dialog: the call fails, the structure stays as it was
        // and no condition code is set.
        rig.saveDialog.answer.reset();
        std::strcpy(setup.FileName, "unchanged");
        EXPECT_EQ(rig.Call(DG_CONTROL, DAT_SETUPFILEXFER, msg, &setup), TWRC_FAILURE)
            << "cancelled";
        EXPECT_STREQ(setup.FileName, "unchanged");
        EXPECT_EQ(rig.Status(), TWCC_SUCCESS);

        // A path longer than the field is cut to 255 characters so that the terminator still fits,
        // and the call succeeds all the same.
        rig.saveDialog.answer = std::string(300, 'b');
        ASSERT_EQ(rig.Call(DG_CONTROL, DAT_SETUPFILEXFER, msg, &setup), TWRC_SUCCESS);
        EXPECT_EQ(strnlen(setup.FileName, sizeof setup.FileName), 255u) << "cut, terminated";
    }
}

}  // namespace
}  // namespace vandrel::twain::testing

namespace vandrel::twain::testing {
namespace {

// A copy that dispatches window messages can lead back into the source;
// those calls are refused so the device stays under the running copy.
TEST(Transfers, CallsFromInsideACopyAreRefused) {
    SourceRig rig;
    rig.ToState(6);
    std::vector<std::pair<TW_UINT16, TW_UINT16>> inner;  // result, condition code
    // The hook runs while the device is copying and calls the source again, as a window message
    // handled in the middle of a copy would. It tries to disable and to close the source, the two
    // requests that could take the device away.
    rig.knobs->duringCopy = [&] {
        TW_USERINTERFACE ui{};
        const TW_UINT16 result = rig.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        // The condition code is taken straight after its call, before the next call can replace
        // it.
        inner.push_back({result, rig.source->conditionCode()});
        // Values in a braced list are evaluated from left to right, so the call is made before its
        // condition code is read. Ordinary function arguments would not promise that order.
        inner.push_back({rig.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &rig.assigned),
                         rig.source->conditionCode()});
    };
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(rig.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
    rig.memory.Free(dib);
    // Two entries mean that the hook ran exactly once; without this check an empty list would pass
    // the loop below.
    ASSERT_EQ(inner.size(), 2u);
    for (const auto& [result, code] : inner) {
        EXPECT_EQ(result, TWRC_FAILURE);
        EXPECT_EQ(code, TWCC_SEQERROR);
    }
    EXPECT_TRUE(rig.source->connected()) << "the device outlived the copy";
    // The refused calls do not disturb the outer transfer, which still completes and moves to
    // state 7.
    EXPECT_EQ(rig.state(), 7u);
    // Removes the hook, whose captured references belong to this test's locals.
    rig.knobs->duringCopy = nullptr;
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(rig.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS)
        << "after the copy the source answers again";
}

}  // namespace
}  // namespace vandrel::twain::testing
