#pragma once
// The frames the own demosaic methods are checked on against their oracles:
// small and odd sizes, every order code, both channel orders and row orders,
// 3 and 4 channels, full-range noise and narrow-range noise (which makes ties).
#include <functional>
#include <string>
#include <vector>

#include "demosaic_oracle.h"
#include "isp/isp_test_support.h"

namespace vandrel::demosaic_oracle {

struct Case {
    Frame frame;
    uint32_t range;  // raw samples 0 .. range
    uint32_t seed;
    std::string Name() const {
        const Frame& f = frame;
        return std::to_string(f.width) + "x" + std::to_string(f.height) + " code " +
               std::to_string(f.code) + (f.bgr ? " bgr" : " rgb") +
               (f.upsideDown ? " top-down" : " bottom-up") + " c" + std::to_string(f.channels) +
               " depth " + std::to_string(f.depth) + " range " + std::to_string(range);
    }
};

// depths: the bit depths to cover (8 for the byte routines).
inline std::vector<Case> SmallFrameCases(const std::vector<int>& depths) {
    const int sizes[][2] = {{4, 4}, {4, 9}, {5, 5}, {6, 7}, {9, 8}, {13, 11}, {16, 6}};
    std::vector<Case> cases;
    uint32_t seed = 1;
    for (auto [w, h] : sizes) {
        for (int code = 0; code < 4; ++code) {
            for (int variant = 0; variant < 8; ++variant) {
                const int depth = depths[(code + variant) % depths.size()];
                const uint32_t max = (1u << depth) - 1;
                Frame f{
                    code, w, h, depth, variant & 1 ? 4 : 3, (variant & 2) != 0, (variant & 4) != 0};
                cases.push_back({f, max, seed++});
                cases.push_back({f, 3, seed++});
            }
        }
    }
    return cases;
}

template <typename T>
std::vector<T> CaseRaw(const Case& c) {
    return isp_test::RandomSamples<T>(static_cast<size_t>(c.frame.width) * c.frame.height, c.range,
                                      c.seed);
}

}  // namespace vandrel::demosaic_oracle
