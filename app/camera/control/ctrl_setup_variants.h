#pragma once
// Which variant of the capture, exposure, white-balance and chroma panels
// suits an open camera, and whether its chroma, histogram and dark-field
// panels are shown: one row per camera kind, the network kinds by the
// listed device's capability word.

// The capture panel variants.
enum class ZxCaptureVariant { Normal, Trigger, Oem };
// The exposure panel variants: the usual one, the automatic-only one.
enum class ZxExpVariant { Normal, LowLight };
// The white-balance variants: temperature and tint, automatic only, the
// three gains, the three gains with the mode switch, the rectangle.
enum class ZxWBVariant { TempTint, Auto, Gains, GainsWithMode, Rect };
// The chroma variants; Kept leaves the one chosen before.
enum class ZxChromaVariant { Plain, WithNegative, Kept };

// What the choice reads of the open camera.
struct ZxSetupCamera {
    int kind = 0;                // camType(): 1 USB, 2 network, 3 to 6 UVC
    bool triggerTime = false;    // curParams.triggerTime.enabled
    bool oemPanel = false;       // the OEM capture panel exists
    unsigned capabilities = 0;   // a network camera's listed capability word
    bool extensionUnit = false;  // a UVC camera with an extension unit
    bool mono = false;           // curParams.mono.enabled
};

struct ZxPanelVariants {
    // False for a kind without a row: every choice stays as it was.
    bool known = false;
    ZxCaptureVariant capture = ZxCaptureVariant::Normal;
    ZxExpVariant exposure = ZxExpVariant::Normal;
    ZxWBVariant whiteBalance = ZxWBVariant::TempTint;
    bool inMilliseconds = false;
    ZxChromaVariant chroma = ZxChromaVariant::Plain;
    bool chromaShown = false;
    bool histogramAndDarkFieldShown = false;
};

ZxPanelVariants choosePanelVariants(const ZxSetupCamera& camera);
