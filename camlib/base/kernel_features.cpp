/*
 * Holds the process-wide zero-copy switch, which starts out off.
 */
#include "base/kernel_features.h"

namespace vandrel {

bool g_zeroCopySupported = false;

}  // namespace vandrel
