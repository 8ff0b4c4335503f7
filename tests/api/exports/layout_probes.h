/* Sizes and field offsets of the public records, measured by whichever
   compiler includes this file: the C translation units report what a C host
   sees, the C++ test compares it with its own view. */
#ifndef VANDREL_TESTS_LAYOUT_PROBES_H
#define VANDREL_TESTS_LAYOUT_PROBES_H

#include <stddef.h>

#include "vandrelcam.h"

/* clang-format off */
#define VANDREL_LAYOUT_PROBES(SIZE, FIELD)            \
    SIZE(OrvixcamResolution)                          \
    FIELD(OrvixcamResolution, height)                 \
    SIZE(OrvixcamModelInfo)                           \
    FIELD(OrvixcamModelInfo, flag)                    \
    FIELD(OrvixcamModelInfo, maxspeed)                \
    FIELD(OrvixcamModelInfo, preview)                 \
    FIELD(OrvixcamModelInfo, still)                   \
    FIELD(OrvixcamModelInfo, maxfanspeed)             \
    FIELD(OrvixcamModelInfo, ioctrol)                 \
    FIELD(OrvixcamModelInfo, xpixsz)                  \
    FIELD(OrvixcamModelInfo, ypixsz)                  \
    FIELD(OrvixcamModelInfo, res)                     \
    SIZE(OrvixcamModelLegacy)                         \
    FIELD(OrvixcamModelLegacy, flag)                  \
    FIELD(OrvixcamModelLegacy, maxspeed)              \
    FIELD(OrvixcamModelLegacy, preview)               \
    FIELD(OrvixcamModelLegacy, still)                 \
    FIELD(OrvixcamModelLegacy, res)                   \
    SIZE(OrvixcamDeviceV2)                            \
    FIELD(OrvixcamDeviceV2, id)                       \
    FIELD(OrvixcamDeviceV2, model)                    \
    SIZE(OrvixcamDeviceLegacy)                        \
    FIELD(OrvixcamDeviceLegacy, id)                   \
    FIELD(OrvixcamDeviceLegacy, model)                \
    SIZE(OrvixcamFrameInfo)                           \
    FIELD(OrvixcamFrameInfo, height)                  \
    FIELD(OrvixcamFrameInfo, flag)                    \
    FIELD(OrvixcamFrameInfo, seq)                     \
    FIELD(OrvixcamFrameInfo, timestamp)               \
    FIELD(OrvixcamFrameInfo, shutterseq)              \
    FIELD(OrvixcamFrameInfo, expotime)                \
    FIELD(OrvixcamFrameInfo, expogain)                \
    FIELD(OrvixcamFrameInfo, blacklevel)              \
    FIELD(OrvixcamFrameInfo, reserved0)               \
    FIELD(OrvixcamFrameInfo, brightness)              \
    FIELD(OrvixcamFrameInfo, brightpercent)           \
    FIELD(OrvixcamFrameInfo, focuscount)              \
    FIELD(OrvixcamFrameInfo, reserved1)               \
    FIELD(OrvixcamFrameInfo, focussum)                \
    SIZE(OrvixcamFrameInfoV2)                         \
    FIELD(OrvixcamFrameInfoV2, timestamp)             \
    SIZE(OrvixcamFrameInfoV3)                         \
    FIELD(OrvixcamFrameInfoV3, timestamp)             \
    FIELD(OrvixcamFrameInfoV3, expogain)              \
    FIELD(OrvixcamFrameInfoV3, reserved0)             \
    SIZE(OrvixcamImageHeader)                         \
    FIELD(OrvixcamImageHeader, width)                 \
    FIELD(OrvixcamImageHeader, height)                \
    FIELD(OrvixcamImageHeader, planes)                \
    FIELD(OrvixcamImageHeader, bitcount)              \
    FIELD(OrvixcamImageHeader, compression)           \
    FIELD(OrvixcamImageHeader, sizeimage)             \
    FIELD(OrvixcamImageHeader, reserved)              \
    SIZE(OrvixcamRect)                                \
    FIELD(OrvixcamRect, top)                          \
    FIELD(OrvixcamRect, right)                        \
    FIELD(OrvixcamRect, bottom)                       \
    SIZE(OrvixcamSelfTriggerSettings)                 \
    FIELD(OrvixcamSelfTriggerSettings, sensingheight) \
    FIELD(OrvixcamSelfTriggerSettings, threshold)     \
    FIELD(OrvixcamSelfTriggerSettings, expotime)      \
    FIELD(OrvixcamSelfTriggerSettings, expogain)      \
    FIELD(OrvixcamSelfTriggerSettings, count)         \
    FIELD(OrvixcamSelfTriggerSettings, reserved)      \
    SIZE(OrvixcamLensInfo)                            \
    FIELD(OrvixcamLensInfo, lenskind)                 \
    FIELD(OrvixcamLensInfo, afmf)                     \
    FIELD(OrvixcamLensInfo, valuea)                   \
    FIELD(OrvixcamLensInfo, focallength)              \
    FIELD(OrvixcamLensInfo, nearpos)                  \
    FIELD(OrvixcamLensInfo, distance2)                \
    FIELD(OrvixcamLensInfo, curaperture)              \
    FIELD(OrvixcamLensInfo, reqaperture)              \
    FIELD(OrvixcamLensInfo, reqfocuspos)              \
    FIELD(OrvixcamLensInfo, fnumbercount)             \
    FIELD(OrvixcamLensInfo, fnumbers)                 \
    FIELD(OrvixcamLensInfo, lensname)                 \
    SIZE(OrvixcamAFState)                             \
    FIELD(OrvixcamAFState, status)                    \
    FIELD(OrvixcamAFState, flags)                     \
    SIZE(OrvixcamFocusMotor)                          \
    FIELD(OrvixcamFocusMotor, defpos)                 \
    FIELD(OrvixcamFocusMotor, reserved)               \
    SIZE(OrvixcamVendorCommand)
/* clang-format on */

struct VandrelLayoutProbe {
    /* Tells which measurement the value belongs to. The type's name alone is not enough:
       OrvixcamFrameInfo appears in the list with one SIZE and fourteen FIELD entries, so fifteen
       probes share that type and only the field tells the offsets apart. The list puts no commas
       between its entries, so the SIZE and FIELD macros handed to it have to bring whatever
       separator their use needs. A field added to a public record is not measured until it gets an
       entry there. */
    const char* what;
    /* A size or an offset in bytes, as the including compiler sees it. Both kinds are needed.
       Swapping two neighbouring fields of four bytes leaves the record's size as it was and shows
       only in their offsets, while a field or padding added at the end moves no offset and shows
       only in the size. */
    size_t value;
};

#ifdef __cplusplus
extern "C" {
#endif
/* The probes as the C99 and the C11 translation unit see them. */
size_t vandrel_c99_layout(const struct VandrelLayoutProbe** probes);
/* Each language version has a function of its own name because both are linked into one program,
   where two external C functions can't share a name. The extern "C" around them matters for the
   C++ test: without it the compiler would look for mangled names, which a C translation unit
   doesn't define, and the link would fail. The word struct has to stay in the parameter, since C
   knows the type only by its tag. The probes are handed out through a pointer to const, so a
   caller reads them but doesn't change them. */
size_t vandrel_c11_layout(const struct VandrelLayoutProbe** probes);
#ifdef __cplusplus
}
#endif

#endif /* VANDREL_TESTS_LAYOUT_PROBES_H */
