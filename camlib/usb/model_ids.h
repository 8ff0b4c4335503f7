#pragma once
// The one table of the USB identities of the supported models: designation,
// display name and product ids. The model table registers its rows from it
// and the simulated cameras answer with it, so the two cannot drift apart.
// Self-contained on purpose (the simulator includes nothing else of the
// library), like usb_protocol.h.
//
// Product ids: a USB 3 model has a USB 3 row and a USB 2 twin row; the twin's
// ids are the USB 3 ids with bit 12 (kUsb2TwinBit) set. USB 2 models have one
// row. Ids are 0x2000 + 16 * model number + variant (USB 3 rows), 0x3000 + ...
// (their twins) and 0x4000 + 16 * model number + 1 (USB 2 models).
//
// | model   | display name (twin: + "(USB2.0)") | USB 3 ids        | USB 2 ids        |
// |---------|-----------------------------------|------------------|------------------|
// | Model01 | Vandrel XC1350                    | 0x2011, 0x2012 B | 0x3011, 0x3012 B |
// | Model02 | Vandrel XC0980                    | 0x2021           | 0x3021           |
// | Model03 | Vandrel XB1000                    | 0x2031           | 0x3031           |
// | Model04 | Vandrel XC0850                    | 0x2041           | 0x3041           |
// | Model05 | Vandrel XB0850                    | 0x2051           | 0x3051           |
// | Model06 | Vandrel XC0500                    | 0x2061           | 0x3061           |
// | Model07 | Vandrel XB0500                    | 0x2071           | 0x3071           |
// | Model08 | Vandrel XC0310                    | 0x2081           | 0x3081           |
// | Model09 | Vandrel XC0120                    | -                | 0x4091           |
// | Model10 | Vandrel LC0800                    | -                | 0x40A1           |
// | Model11 | Vandrel LC0910                    | -                | 0x40B1           |
// | Model12 | Vandrel LC0980                    | -                | 0x40C1           |
// | Model13 | Vandrel LB0910                    | -                | 0x40D1           |
// | Model14 | Vandrel LB0800                    | -                | 0x40E1           |
// | Model15 | Vandrel SC0500                    | -                | 0x40F1           |
// | Model16 | Vandrel LB0500                    | -                | 0x4101           |
// | Model17 | Vandrel SC0310                    | -                | 0x4111           |
// | Model18 | Vandrel SC0190                    | -                | 0x4121           |
// | Model19 | Vandrel SC0130                    | -                | 0x4131           |
// | Model20 | Vandrel SC0120                    | -                | 0x4141           |
// | Model21 | Vandrel PX2000                    | 0x2151           | 0x3151           |
// | Model22 | Vandrel TX2000                    | 0x2161           | 0x3161           |
// | Model23 | Vandrel TX2000 Pro                | 0x2171           | 0x3171           |
// | Model24 | Vandrel LB0980                    | -                | 0x4181           |
// | Model25 | Vandrel SM0130                    | -                | 0x4191           |
// | Model26 | Vandrel XC1350 II                 | -                | 0x41A1           |
// | Model36 | Vandrel LS100 Light Source        | -                | 0x4241           |
//
// Model01 has two hardware variants: the first id of a row is the A variant,
// the second (B) the other; Model26 tells its variants apart at open instead.
#include <cstddef>
#include <cstdint>

namespace vandrel::modelids {

constexpr uint16_t kUsb2TwinBit = 0x1000;
constexpr size_t kIdsPerRow = 3;

struct ModelIdentity {
    const char* designation;    // the model's internal designation
    const char* name;           // display name of the USB 3 row, or of the only row
    const char* twinName;       // display name of the USB 2 twin; null for USB 2 models
    uint16_t usb3[kIdsPerRow];  // ids of the USB 3 row (0 = none)
    uint16_t usb2[kIdsPerRow];  // ids of the USB 2 twin, or of the USB 2 model's row
};

// Indexes into kModels.
enum Model : uint8_t {
    kModel01,
    kModel02,
    kModel03,
    kModel04,
    kModel05,
    kModel06,
    kModel07,
    kModel08,
    kModel09,
    kModel10,
    kModel11,
    kModel12,
    kModel13,
    kModel14,
    kModel15,
    kModel16,
    kModel17,
    kModel18,
    kModel19,
    kModel20,
    kModel21,
    kModel22,
    kModel23,
    kModel24,
    kModel25,
    kModel26,
    kModel36,
    kModelCount
};

// clang-format off
constexpr ModelIdentity kModels[kModelCount] = {
    {"Model01", "Vandrel XC1350", "Vandrel XC1350(USB2.0)", {0x2011, 0x2012, 0}, {0x3011, 0x3012, 0}},
    {"Model02", "Vandrel XC0980", "Vandrel XC0980(USB2.0)", {0x2021, 0, 0}, {0x3021, 0, 0}},
    {"Model03", "Vandrel XB1000", "Vandrel XB1000(USB2.0)", {0x2031, 0, 0}, {0x3031, 0, 0}},
    {"Model04", "Vandrel XC0850", "Vandrel XC0850(USB2.0)", {0x2041, 0, 0}, {0x3041, 0, 0}},
    {"Model05", "Vandrel XB0850", "Vandrel XB0850(USB2.0)", {0x2051, 0, 0}, {0x3051, 0, 0}},
    {"Model06", "Vandrel XC0500", "Vandrel XC0500(USB2.0)", {0x2061, 0, 0}, {0x3061, 0, 0}},
    {"Model07", "Vandrel XB0500", "Vandrel XB0500(USB2.0)", {0x2071, 0, 0}, {0x3071, 0, 0}},
    {"Model08", "Vandrel XC0310", "Vandrel XC0310(USB2.0)", {0x2081, 0, 0}, {0x3081, 0, 0}},
    {"Model09", "Vandrel XC0120", nullptr, {0, 0, 0}, {0x4091, 0, 0}},
    {"Model10", "Vandrel LC0800", nullptr, {0, 0, 0}, {0x40A1, 0, 0}},
    {"Model11", "Vandrel LC0910", nullptr, {0, 0, 0}, {0x40B1, 0, 0}},
    {"Model12", "Vandrel LC0980", nullptr, {0, 0, 0}, {0x40C1, 0, 0}},
    {"Model13", "Vandrel LB0910", nullptr, {0, 0, 0}, {0x40D1, 0, 0}},
    {"Model14", "Vandrel LB0800", nullptr, {0, 0, 0}, {0x40E1, 0, 0}},
    {"Model15", "Vandrel SC0500", nullptr, {0, 0, 0}, {0x40F1, 0, 0}},
    {"Model16", "Vandrel LB0500", nullptr, {0, 0, 0}, {0x4101, 0, 0}},
    {"Model17", "Vandrel SC0310", nullptr, {0, 0, 0}, {0x4111, 0, 0}},
    {"Model18", "Vandrel SC0190", nullptr, {0, 0, 0}, {0x4121, 0, 0}},
    {"Model19", "Vandrel SC0130", nullptr, {0, 0, 0}, {0x4131, 0, 0}},
    {"Model20", "Vandrel SC0120", nullptr, {0, 0, 0}, {0x4141, 0, 0}},
    {"Model21", "Vandrel PX2000", "Vandrel PX2000(USB2.0)", {0x2151, 0, 0}, {0x3151, 0, 0}},
    {"Model22", "Vandrel TX2000", "Vandrel TX2000(USB2.0)", {0x2161, 0, 0}, {0x3161, 0, 0}},
    {"Model23", "Vandrel TX2000 Pro", "Vandrel TX2000 Pro(USB2.0)", {0x2171, 0, 0}, {0x3171, 0, 0}},
    {"Model24", "Vandrel LB0980", nullptr, {0, 0, 0}, {0x4181, 0, 0}},
    {"Model25", "Vandrel SM0130", nullptr, {0, 0, 0}, {0x4191, 0, 0}},
    {"Model26", "Vandrel XC1350 II", nullptr, {0, 0, 0}, {0x41A1, 0, 0}},
    {"Model36", "Vandrel LS100 Light Source", nullptr, {0, 0, 0}, {0x4241, 0, 0}},
};
// clang-format on

constexpr const ModelIdentity& Identity(Model model) {
    return kModels[model];
}

// Model01's B variant: its row's second id, whichever link the row is for.
constexpr bool IsModel01VariantB(uint16_t productId) {
    return (productId & ~kUsb2TwinBit) == (kModels[kModel01].usb3[1] & ~kUsb2TwinBit);
}

}  // namespace vandrel::modelids
