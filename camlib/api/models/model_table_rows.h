#pragma once
// The rows of the model table as data: one ModelRowSpec per model, kept per
// driver family in model_table_<family>.cpp. A USB 3 model (MF_USB3 in its
// flags) registers its USB 3 row and its USB 2 twin; a USB 2 model one row.
#include <cstdint>

#include "api/models/model_table.h"
#include "usb/model_ids.h"

namespace vandrel {

// Colour matrices of the sensor families (rows sum to 1).
extern const double kMatrixAptina[9];
extern const double kMatrixOmni[9];
extern const double kMatrixSony[9];

struct ModelRowSpec {
    modelids::Model model;  // display names, product ids and designation
    uint64_t flags;         // of the USB 3 row, or of the only row
    uint32_t maxSpeed;      // also the default speed
    uint32_t previewCount;
    uint32_t stillCount;
    const ResolutionRow* resolutions;
    float pixelSize;  // micrometres, square pixels
    uint16_t gainMin, gainMax, gainDefault;
    const double* colorMatrix;  // null: none (monochrome)
    uint32_t wbGain;            // all three channels; 0 with no matrix
    uint32_t maxFanSpeed;
    uint32_t heaterMax;
    uint8_t defaultCoolerOn;
    ModelFactory factory;  // null while the model's camera object cannot be built
    uint32_t ioLines = 0;  // configurable input/output lines (0: no I/O control)
};

// Registers the row(s) of one model; false when the table is full.
bool RegisterRow(ModelTable& table, const ModelRowSpec& spec);

// The families, in registration order.
void RegisterAccessoryRows(ModelTable& table);
void RegisterFamilyARows(ModelTable& table);
void RegisterFamilyBRows(ModelTable& table);
void RegisterSonyRows(ModelTable& table);
void RegisterFamilyCRows(ModelTable& table);

}  // namespace vandrel
