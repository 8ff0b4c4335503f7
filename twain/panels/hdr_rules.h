#pragma once
// The high-dynamic-range panel: K and B packed into option HDR_KB (K in the
// upper 16 bits, hundredths; B in the lower 16), and the threshold.
#include <cstdint>

#include "twain/panels/panel_rules.h"

namespace vandrel::twain {

constexpr uint32_t HdrK(int32_t kb) {
    return static_cast<uint32_t>(kb) >> 16;
}
constexpr uint32_t HdrB(int32_t kb) {
    return static_cast<uint32_t>(kb) & 0xFFFF;
}
constexpr int32_t WithHdrK(int32_t kb, uint32_t k) {
    return static_cast<int32_t>((k & 0xFFFF) << 16 | HdrB(kb));
}
constexpr int32_t WithHdrB(int32_t kb, uint32_t b) {
    return static_cast<int32_t>(HdrK(kb) << 16 | (b & 0xFFFF));
}

class HdrRules final : public PanelRules {
  public:
    enum : int {
        kK = 1445,
        kB = 1444,
        kThreshold = 1091,
        kDefaults = 1092,
        kKLabel = 1453,
        kBLabel = 1454,
        kThresholdLabel = 1182,
    };
    using PanelRules::PanelRules;
    void OnInit() override;
    void OnCommand(int id, int notification) override;
    void OnScroll(int id) override;
    void OnCode(int code) override;

  private:
    void Reread();
    int32_t ReadKb(ICam& cam) const;
};

}  // namespace vandrel::twain
