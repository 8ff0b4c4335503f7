#include "shell/app_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
void initAppResources() {
    Q_INIT_RESOURCE(app);
    Q_INIT_RESOURCE(measure);
}
