/*
 * Cuts the stretch between a lens's two end apertures out of a fixed f-number table. Codes and
 * texts share one index and the codes ascend, which the searches depend on. The codes are copied,
 * while the texts stay a pointer into the table.
 */
#include "control/lens/aperture_list.h"

#include <algorithm>
#include <cmath>

namespace vandrel::lens {
namespace {

constexpr uint8_t kCodes[kFNumberEntries] = {13, 16, 19, 22, 24, 26, 29, 32, 35, 37,
                                             40, 43, 45, 48, 51, 53, 56, 59, 61, 64,
                                             67, 69, 72, 75, 77, 79, 82, 85, 88, 91};
constexpr const char* kTexts[kFNumberEntries] = {
    "1.2", "1.4", "1.6", "1.8", "2",   "2.2", "2.5", "2.8", "3.2", "3.5",
    "4",   "4.5", "5",   "5.6", "6.3", "7.1", "8",   "9",   "10",  "11",
    "13",  "14",  "16",  "18",  "20",  "22",  "25",  "29",  "32",  "36"};

}  // namespace

double FNumberOf(uint8_t code) {
    // Code 24 gives sqrt(2^2), which is 2.
    return std::sqrt(std::pow(2.0, code / 8.0 - 1.0));
}

int ApertureList::IndexOf(uint8_t code) const {
    const auto it = std::find(codes.begin(), codes.end(), code);
    return it == codes.end() ? -1 : static_cast<int>(it - codes.begin());
}

ApertureList BuildApertures(uint8_t minimum, uint8_t maximum) {
    // From the last entry not above the minimum (the first entry when none
    // is) to the first entry not below the maximum (the last when none is).
    int first = 0;
    for (int i = 0; i < kFNumberEntries; ++i)
        if (kCodes[i] <= minimum) first = i;
    int last = kFNumberEntries - 1;
    for (int i = 0; i < kFNumberEntries; ++i) {
        if (kCodes[i] >= maximum) {
            last = i;
            break;
        }
    }
    // A minimum of 64 with a maximum of 24 finds entries 19 and 4; without this the copied range
    // would run backwards.
    last = std::max(last, first);
    ApertureList list;
    list.codes.assign(kCodes + first, kCodes + last + 1);
    // The ends take the lens's exact codes so that IndexOf finds them.
    list.codes.front() = minimum;
    if (list.codes.size() > 1) list.codes.back() = maximum;
    list.first = first;
    list.texts = kTexts + first;
    return list;
}

}  // namespace vandrel::lens
