// The open road of the Windows tree by identifier form: a WinUSB path of the
// camera vendor and a camera of the camera driver reach their model's
// factory (the camera object exists though no device answers), other forms
// and vendors reach nothing, and a marker before a network identifier goes to
// the network engine.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "api/camera/base_impl.h"
#include "api/models/model_table.h"
#include "api/open/open_road.h"

namespace vandrel {
namespace {

// The first model of the table with a product id, and that id.
const ModelEntry& FirstUsbModel(uint16_t& productId) {
    if (Models().Count() == 0) RegisterAllModels();
    for (size_t i = 0; i < kModelSlots; ++i) {
        const ModelEntry& entry = Models().Slot(i);
        if (!entry.info.name) break;
        if (entry.factory && entry.productIds[0]) {
            productId = entry.productIds[0];
            return entry;
        }
    }
    throw std::runtime_error("no USB model");
}

std::string Hex4(uint16_t value) {
    char text[8];
    snprintf(text, sizeof text, "%04x", value);
    return text;
}

TEST(WineOpenRoad, EachIdentifierFormReachesItsModelOrNothing) {
    uint16_t productId = 0;
    const ModelEntry& model = FirstUsbModel(productId);
    const std::string pid = Hex4(productId);
    struct Row {
        std::string id;
        bool opens;
    } rows[] = {
        {"\\\\?\\usb#vid_0547&pid_" + pid + "#6&aa&0&1", true},
        {"$\\\\?\\usb#vid_0547&pid_" + pid + "#6&aa&0&1;ae=false", true},
        {"3-" + pid, true},
        {"@19-" + pid, true},
        {"\\\\?\\usb#vid_1234&pid_" + pid + "#6&aa&0&1", false},   // another vendor
        {"\\\\?\\usb#vid_0547&pid_" + pid + "&mi_00#7&1", false},  // not the whole form
        {"3-ffff", false},                                         // no such model
        {"zx-1-2-1351-" + std::to_string(productId), false},       // the Linux form
        {"$~nobody", false},                                       // no network engine runs
        {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        BaseImpl* camera = OpenInternal(row.id.c_str());
        EXPECT_EQ(camera != nullptr, row.opens);
        if (!camera) continue;
        EXPECT_EQ(camera->query_Model(), &model.info);
        camera->Close();
    }
}

}  // namespace
}  // namespace vandrel
