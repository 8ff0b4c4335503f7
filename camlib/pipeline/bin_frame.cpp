#include "pipeline/bin_frame.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

enum class Form { Saturating, Plain, Average };
enum class Layout { Raw8, Raw16, Rgb888 };

// Outputs per pass: computed into a local block, then stored, so that a store
// never lands on input the pass still reads.
constexpr uint32_t kChunk = 256;

template <typename T, Form F, int N>
inline T Finish(uint32_t sum, uint32_t max) {
    if constexpr (F == Form::Saturating) return static_cast<T>(std::min(sum, max));
    if constexpr (F == Form::Plain) return static_cast<T>(sum);
    return static_cast<T>(sum / (N * N));
}

// Sums of `count` outputs of one output row. Adjacent blocks: output x reads
// columns x*N .. x*N+N-1 of rows[0..N-1]. Same-colour blocks: output x reads
// columns c0, c0+2, .. with c0 = (x - x%2)*N + x%2 of rows r0, r0+2, ..
template <typename T, int N, bool kSameColour, int C>
inline void SumRow(const T* const* rows, uint32_t x0, uint32_t count, uint32_t* sums) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t x = x0 + i;
        const uint32_t c0 = kSameColour ? (x - x % 2) * N + x % 2 : x * N;
        constexpr uint32_t step = kSameColour ? 2 : 1;
        for (int ch = 0; ch < C; ++ch) {
            uint32_t s = 0;
            for (int k = 0; k < N; ++k) {
                const T* row = rows[k] + ch;
                for (int j = 0; j < N; ++j) s += row[(c0 + j * step) * C];
            }
            sums[i * C + ch] = s;
        }
    }
}

template <typename T, int N, Form F, int C, bool kSameColour>
void BinRows(T* data, uint32_t width, uint32_t wout, uint32_t hout, uint32_t max) {
    uint32_t sums[kChunk * C];
    T block[kChunk * C];
    const T* rows[N];
    for (uint32_t y = 0; y < hout; ++y) {
        const uint32_t r0 = kSameColour ? (y - y % 2) * N + y % 2 : y * N;
        for (int k = 0; k < N; ++k)
            rows[k] = data + static_cast<size_t>(r0 + k * (kSameColour ? 2 : 1)) * width * C;
        T* out = data + static_cast<size_t>(y) * wout * C;
        for (uint32_t x0 = 0; x0 < wout; x0 += kChunk) {
            const uint32_t count = std::min(kChunk, wout - x0);
            SumRow<T, N, kSameColour, C>(rows, x0, count, sums);
            for (uint32_t i = 0; i < count * C; ++i) block[i] = Finish<T, F, N>(sums[i], max);
            std::memcpy(out + static_cast<size_t>(x0) * C, block, sizeof(T) * count * C);
        }
    }
}

using BinRoutine = void (*)(void* data, uint32_t width, uint32_t wout, uint32_t hout, uint32_t max,
                            bool sameColour);

template <Layout L, int N, Form F>
void Bin(void* data, uint32_t width, uint32_t wout, uint32_t hout, uint32_t max, bool sameColour) {
    if constexpr (L == Layout::Rgb888) {
        BinRows<uint8_t, N, F, 3, false>(static_cast<uint8_t*>(data), width, wout, hout, max);
    } else {
        using T = std::conditional_t<L == Layout::Raw8, uint8_t, uint16_t>;
        if (sameColour)
            BinRows<T, N, F, 1, true>(static_cast<T*>(data), width, wout, hout, max);
        else
            BinRows<T, N, F, 1, false>(static_cast<T*>(data), width, wout, hout, max);
    }
}

template <Layout L, Form F>
constexpr BinRoutine kByFactor[7] = {Bin<L, 2, F>, Bin<L, 3, F>, Bin<L, 4, F>, Bin<L, 5, F>,
                                     Bin<L, 6, F>, Bin<L, 7, F>, Bin<L, 8, F>};

template <Layout L>
BinRoutine Pick(Form form, uint8_t factor) {
    const int i = factor - 2;
    switch (form) {
        case Form::Saturating:
            return kByFactor<L, Form::Saturating>[i];
        case Form::Plain:
            return kByFactor<L, Form::Plain>[i];
        default:
            return kByFactor<L, Form::Average>[i];
    }
}

bool IsBinnedRaw(uint8_t format) {
    switch (format) {
        case kFormatRaw8:
        case kFormatRaw10:
        case kFormatRaw12:
        case kFormatRaw14:
        case kFormatRaw16:
        case kFormatRaw12Pack:
        case kFormatRaw11:
        case kFormatHdr8hl:
        case kFormatHdr10hl:
        case kFormatHdr11hl:
        case kFormatHdr12hl:
        case kFormatHdr14hl:
            return true;
        default:
            return false;
    }
}

}  // namespace

uint32_t BinnedSize(uint32_t size, uint32_t factor) {
    if (factor == 0) return 0;
    const uint32_t n = size / factor;
    return n - n % 2;
}

void BinFrame(void* data, uint32_t width, uint32_t height, uint8_t factor, uint8_t form,
              uint8_t pixelFormat, uint8_t colour) {
    if (factor < 2 || factor > 8 || !data) return;
    const Form f = form == kBinSaturatingSum ? Form::Saturating
                   : form == kBinPlainSum    ? Form::Plain
                                             : Form::Average;
    BinRoutine routine;
    uint32_t max = 255;
    bool sameColour = false;
    if (IsBinnedRaw(pixelFormat)) {
        const uint8_t bits = PixelFormatBits(pixelFormat);
        sameColour = colour != 0;
        if (bits <= 8) {
            routine = Pick<Layout::Raw8>(f, factor);
        } else {
            routine = Pick<Layout::Raw16>(f, factor);
            max = 0xFFFFu >> (16 - bits);
        }
    } else if (pixelFormat == kFormatRgb888) {
        routine = Pick<Layout::Rgb888>(f, factor);
    } else {
        return;
    }
    const uint32_t wout = BinnedSize(width, factor), hout = BinnedSize(height, factor);
    if (wout == 0 || hout == 0) return;
    routine(data, width, wout, hout, max, sameColour);
}

}  // namespace vandrel
