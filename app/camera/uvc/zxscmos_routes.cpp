/*
 * Tells which path a camera control takes on a given device kind, from a constant table with one
 * row per control and one column per kind. The constexpr builders fill the route fields by
 * position, so they depend on the field order of UvcRoute. uvcRoute returns a reference to static
 * data, either a table entry or one shared empty route, so the result stays valid and needs no
 * null check.
 */
#include "camera/uvc/zxscmos_routes.h"

namespace {

constexpr UvcRoute none() {
    return {};
}
constexpr UvcRoute plain(UvcPlain p) {
    return {UvcVia::Plain, 0, p, false, 0, 0, 0, false};
}
constexpr UvcRoute xu(int id) {
    return {UvcVia::Xu, id, UvcPlain::None, false, 0, 0, 0, false};
}
constexpr UvcRoute xuOr(int id, UvcPlain p) {
    return {UvcVia::XuOrPlain, id, p, false, 0, 0, 0, false};
}
// The only builder that sets a fixed range: penvok(68, 0, 19, 9) means 0 to 19 with default 9.
constexpr UvcRoute penvok(int index, long min, long max, long def) {
    return {UvcVia::Penvok, index, UvcPlain::None, true, min, max, def, false};
}
constexpr UvcRoute dralix(int index) {
    return {UvcVia::Dralix, index, UvcPlain::None, false, 0, 0, 0, false};
}
constexpr UvcRoute dralixRangeless(int index) {
    return {UvcVia::Dralix, index, UvcPlain::None, false, 0, 0, 0, true};
}
// On kind 5, WbRed and WbBlue each use one byte of the same Focus control.
constexpr UvcRoute focus(UvcVia half) {
    return {half, 0, UvcPlain::Focus, false, 0, 0, 0, false};
}

// The position in `kinds` is the kind minus 3, so the order of the entries carries meaning.
struct Row {
    UvcRouted control;
    UvcRoute kinds[4];  // kinds 3, 4, 5, 6
};

// clang-format off
const Row kRoutes[] = {
    {UvcRouted::Target,        {xu(8), penvok(68, 0, 19, 9), dralix(4), dralix(4)}},
    {UvcRouted::ExposureTime,  {xuOr(6, UvcPlain::Exposure), penvok(12, 1, 999, 16),
                                plain(UvcPlain::Brightness), plain(UvcPlain::Brightness)}},
    {UvcRouted::Gain,          {xuOr(5, UvcPlain::Gain), penvok(14, 0, 63, 0),
                                plain(UvcPlain::Gain), plain(UvcPlain::Gain)}},
    {UvcRouted::WbRed,         {xu(18), penvok(69, 0, 63, 18), focus(UvcVia::FocusLow), plain(UvcPlain::Focus)}},
    {UvcRouted::WbGreen,       {xu(19), none(), none(), plain(UvcPlain::Contrast)}},
    {UvcRouted::WbBlue,        {xu(20), penvok(71, 0, 63, 20), focus(UvcVia::FocusHigh), plain(UvcPlain::Sharpness)}},
    {UvcRouted::ColorTempture, {plain(UvcPlain::ColorTempture), plain(UvcPlain::ColorTempture),
                                plain(UvcPlain::ColorTempture), plain(UvcPlain::ColorTempture)}},
    {UvcRouted::Hue,           {plain(UvcPlain::Hue), none(), none(), none()}},
    {UvcRouted::Saturation,    {plain(UvcPlain::Saturation), penvok(66, 0, 15, 8), plain(UvcPlain::Saturation), dralix(23)}},
    {UvcRouted::Brightness,    {plain(UvcPlain::Brightness), none(), none(), dralix(26)}},
    {UvcRouted::Contrast,      {plain(UvcPlain::Contrast), penvok(67, 0, 15, 8), plain(UvcPlain::Contrast), dralix(25)}},
    {UvcRouted::Gamma,         {plain(UvcPlain::Gamma), penvok(72, 0, 63, 32), plain(UvcPlain::Gamma), dralix(24)}},
    {UvcRouted::Sharpness,     {none(), penvok(65, 0, 7, 3), none(), dralix(22)}},
    {UvcRouted::Denoise,       {none(), penvok(73, 0, 7, 5), dralix(5), dralixRangeless(5)}},
};
// clang-format on

const UvcRoute kNowhere{};

}  // namespace

const UvcRoute& uvcRoute(UvcRouted control, int kind) {
    // This check keeps the index below within the four columns: kind 3 reads entry 0 and kind 6
    // reads entry 3.
    if (kind < 3 || kind > 6) return kNowhere;
    for (const Row& row : kRoutes)
        if (row.control == control) return row.kinds[kind - 3];
    return kNowhere;
}
