/*
 * Takes the median by a full sort: 9, 1, 7, 4 gives (7 + 4) / 2 = 5.
 */
#include "isp/demosaic/homogeneity/sort_int32.h"

namespace vandrel {

int32_t SortInt32(int32_t* values, int n) {
    std::sort(values, values + n);
    return (values[n / 2] + values[n / 2 - 1]) / 2;
}

}  // namespace vandrel
