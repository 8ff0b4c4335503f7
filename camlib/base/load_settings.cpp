#include "base/load_settings.h"

namespace vandrel {

LoadSettings g_loadSettings;

}  // namespace vandrel
