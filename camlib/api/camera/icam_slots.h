/*
 * Defines the interface's operations once, as a macro list that takes another macro and applies it
 * to each name. The enum below expands the list into slot numbers, and icam_slots.cpp expands it
 * again into name strings, so an edit to the list changes both in step. A slot's number comes only
 * from its position: the numbers in the list's comments are for the reader, the compiler never
 * sees them, and they have to be kept right by hand. The assertions check the number of entries,
 * not their order.
 */
#pragma once
// The operations of the camera interface ICam in slot order, kept as one
// table. The C exports reach a camera through these operations by name; the
// slot number is the operation's place in the interface, the order in which
// ICam declares the operations it has. Slots 160 to 165 are the plug-ins'
// frame entries, which every build has.
#include <cstdint>

namespace vandrel {

// X(operation), slot 0 first.
#define VANDREL_ICAM_SLOTS(X)              \
    X(QueryInterface)            /*   0 */ \
    X(AddRef)                    /*   1 */ \
    X(Release)                   /*   2 */ \
    X(put_Size)                  /*   3 */ \
    X(get_Size)                  /*   4 */ \
    X(put_eSize)                 /*   5 */ \
    X(get_eSize)                 /*   6 */ \
    X(LevelRangeAuto)            /*   7 */ \
    X(GetHistogram)              /*   8 */ \
    X(put_ExpoCallback)          /*   9 */ \
    X(get_AutoExpoEnable)        /*  10 */ \
    X(put_AutoExpoEnable)        /*  11 */ \
    X(get_AutoExpoTarget)        /*  12 */ \
    X(put_AutoExpoTarget)        /*  13 */ \
    X(AwbInit)                   /*  14 */ \
    X(put_WBRect)                /*  15 */ \
    X(get_WBRect)                /*  16 */ \
    X(put_AEAuxRectBlink)        /*  17 */ \
    X(get_AEAuxRectBlink)        /*  18 */ \
    X(put_VignetEnable)          /*  19 */ \
    X(get_VignetEnable)          /*  20 */ \
    X(put_VignetAmount)          /*  21 */ \
    X(get_VignetAmount)          /*  22 */ \
    X(put_VignetMidPoint)        /*  23 */ \
    X(get_VignetMidPoint)        /*  24 */ \
    X(put_WhiteBalanceGain)      /*  25 */ \
    X(get_WhiteBalanceGain)      /*  26 */ \
    X(put_Hue)                   /*  27 */ \
    X(get_Hue)                   /*  28 */ \
    X(put_Saturation)            /*  29 */ \
    X(get_Saturation)            /*  30 */ \
    X(put_Brightness)            /*  31 */ \
    X(get_Brightness)            /*  32 */ \
    X(get_ExpoTime)              /*  33 */ \
    X(put_ExpoTime)              /*  34 */ \
    X(get_ExpoAGain)             /*  35 */ \
    X(put_ExpoAGain)             /*  36 */ \
    X(put_LevelRange)            /*  37 */ \
    X(get_LevelRange)            /*  38 */ \
    X(get_Contrast)              /*  39 */ \
    X(put_Contrast)              /*  40 */ \
    X(get_Gamma)                 /*  41 */ \
    X(put_Gamma)                 /*  42 */ \
    X(get_Chrome)                /*  43 */ \
    X(put_Chrome)                /*  44 */ \
    X(get_VFlip)                 /*  45 */ \
    X(put_VFlip)                 /*  46 */ \
    X(get_HFlip)                 /*  47 */ \
    X(put_HFlip)                 /*  48 */ \
    X(put_Speed)                 /*  49 */ \
    X(get_Speed)                 /*  50 */ \
    X(get_MaxSpeed)              /*  51 */ \
    X(put_HZ)                    /*  52 */ \
    X(get_HZ)                    /*  53 */ \
    X(put_Mode)                  /*  54 */ \
    X(get_Mode)                  /*  55 */ \
    X(put_ChromeCallback)        /*  56 */ \
    X(get_ExpTimeRange)          /*  57 */ \
    X(get_ExpoAGainRange)        /*  58 */ \
    X(get_ResolutionNumber)      /*  59 */ \
    X(get_Resolution)            /*  60 */ \
    X(put_TempTint)              /*  61 */ \
    X(get_TempTint)              /*  62 */ \
    X(put_VignetAmountInt)       /*  63 */ \
    X(get_VignetAmountInt)       /*  64 */ \
    X(put_VignetMidPointInt)     /*  65 */ \
    X(get_VignetMidPointInt)     /*  66 */ \
    X(AwbOnce)                   /*  67 */ \
    X(put_AWBAuxRect)            /*  68 */ \
    X(get_AWBAuxRect)            /*  69 */ \
    X(put_AEAuxRect)             /*  70 */ \
    X(get_AEAuxRect)             /*  71 */ \
    X(get_MonoMode)              /*  72 */ \
    X(put_MaxAutoExpoTimeAGain)  /*  73 */ \
    X(get_RealExpoTime)          /*  74 */ \
    X(get_MaxBitDepth)           /*  75 */ \
    X(get_BitDepth)              /*  76 */ \
    X(put_BitDepth)              /*  77 */ \
    X(get_Temperature)           /*  78 */ \
    X(put_Temperature)           /*  79 */ \
    X(put_Roi)                   /*  80 */ \
    X(get_Roi)                   /*  81 */ \
    X(get_Fan)                   /*  82 */ \
    X(put_Fan)                   /*  83 */ \
    X(get_TEC)                   /*  84 */ \
    X(put_TEC)                   /*  85 */ \
    X(get_ResolutionRatio)       /*  86 */ \
    X(get_TECTarget)             /*  87 */ \
    X(put_TECTarget)             /*  88 */ \
    X(get_Field)                 /*  89 */ \
    X(get_PixelSize)             /*  90 */ \
    X(get_FanMaxSpeed)           /*  91 */ \
    X(get_FrameRate)             /*  92 */ \
    X(put_Option)                /*  93 */ \
    X(get_Option)                /*  94 */ \
    X(put_Linear)                /*  95 */ \
    X(put_Curve)                 /*  96 */ \
    X(put_ColorMatrix)           /*  97 */ \
    X(put_InitWBGain)            /*  98 */ \
    X(put_BlackBalance)          /*  99 */ \
    X(get_BlackBalance)          /* 100 */ \
    X(AbbOnce)                   /* 101 */ \
    X(put_ABBAuxRect)            /* 102 */ \
    X(get_ABBAuxRect)            /* 103 */ \
    X(get_PixelFormat)           /* 104 */ \
    X(put_PixelFormat)           /* 105 */ \
    X(FfcOnce)                   /* 106 */ \
    X(get_Ffc)                   /* 107 */ \
    X(put_Ffc)                   /* 108 */ \
    X(IoControl)                 /* 109 */ \
    X(DfcOnce)                   /* 110 */ \
    X(get_Dfc)                   /* 111 */ \
    X(put_Dfc)                   /* 112 */ \
    X(put_RealTime)              /* 113 */ \
    X(get_RealTime)              /* 114 */ \
    X(Flush)                     /* 115 */ \
    X(put_Negative)              /* 116 */ \
    X(get_Negative)              /* 117 */ \
    X(put_LEDState)              /* 118 */ \
    X(read_EEPROM)               /* 119 */ \
    X(write_EEPROM)              /* 120 */ \
    X(read_UART)                 /* 121 */ \
    X(write_UART)                /* 122 */ \
    X(DfcExport)                 /* 123 */ \
    X(DfcImport)                 /* 124 */ \
    X(FfcExport)                 /* 125 */ \
    X(FfcImport)                 /* 126 */ \
    X(read_Pipe)                 /* 127 */ \
    X(write_Pipe)                /* 128 */ \
    X(feed_Pipe)                 /* 129 */ \
    X(get_MaxAutoExpoTimeAGain)  /* 130 */ \
    X(put_MinAutoExpoTimeAGain)  /* 131 */ \
    X(get_MinAutoExpoTimeAGain)  /* 132 */ \
    X(get_FocusMotor)            /* 133 */ \
    X(get_FinalSize)             /* 134 */ \
    X(put_LevelRangeV2)          /* 135 */ \
    X(get_LevelRangeV2)          /* 136 */ \
    X(get_RawFormat)             /* 137 */ \
    X(Trigger)                   /* 138 */ \
    X(get_ModelFlags)            /* 139 */ \
    X(put_RoiN)                  /* 140 */ \
    X(put_AutoExpoRange)         /* 141 */ \
    X(get_AutoExpoRange)         /* 142 */ \
    X(get_DeviceValue)           /* 143 */ \
    X(put_SelfTrigger)           /* 144 */ \
    X(get_SelfTrigger)           /* 145 */ \
    X(get_PixelFormatSupport)    /* 146 */ \
    X(put_XY)                    /* 147 */ \
    X(FpncOnce)                  /* 148 */ \
    X(get_Fpnc)                  /* 149 */ \
    X(put_Fpnc)                  /* 150 */ \
    X(FpncExport)                /* 151 */ \
    X(FpncImport)                /* 152 */ \
    X(start)                     /* 153 */ \
    X(stop)                      /* 154 */ \
    X(Close)                     /* 155 */ \
    X(Snap)                      /* 156 */ \
    X(Pause)                     /* 157 */ \
    X(PullImage)                 /* 158 */ \
    X(PullStillImage)            /* 159 */ \
    X(pullax)                    /* 160 */ \
    X(pullaxstill)               /* 161 */ \
    X(TakeVideoBuffer)           /* 162 */ \
    X(TakeStillBuffer)           /* 163 */ \
    X(ReturnVideoBuffer)         /* 164 */ \
    X(FreeStillBuffer)           /* 165 */ \
    X(put_RoiMode)               /* 166 */ \
    X(get_RoiMode)               /* 167 */ \
    X(get_DefaultColorMatrix)    /* 168 */ \
    X(get_DefaultWBGain)         /* 169 */ \
    X(put_FrameHook)             /* 170 */ \
    X(GetHistogramV2)            /* 171 */ \
    X(put_Demosaic)              /* 172 */ \
    X(ST4PlusGuide)              /* 173 */ \
    X(ST4PlusGuideState)         /* 174 */ \
    X(put_LimiterBypass)         /* 175 */ \
    X(get_PipelineParam)         /* 176 */ \
    X(VenReq)                    /* 177 */ \
    X(query_DeviceState)         /* 178 */ \
    X(get_FrameStats)            /* 179 */ \
    X(query_DeviceFlag)          /* 180 */ \
    X(get_GrabStats)             /* 181 */ \
    X(get_UsbIds)                /* 182 */ \
    X(set_Name)                  /* 183 */ \
    X(query_Name)                /* 184 */ \
    X(export_Cfg)                /* 185 */ \
    X(WaitImageV3)               /* 186 */ \
    X(WaitStillImageV3)          /* 187 */ \
    X(query_Model)               /* 188 */ \
    X(query_DeviceInfo)          /* 189 */ \
    X(rwc_Flash)                 /* 190 */ \
    X(TriggerSync)               /* 191 */ \
    X(put_DeviceParam)           /* 192 */ \
    X(WrAdOffset)                /* 193 */ \
    X(RdAdOffset)                /* 194 */ \
    X(GigeWrite)                 /* 195 */ \
    X(GigeRead)                  /* 196 */ \
    X(WriteDefect)               /* 197 */ \
    X(ReadDefect)                /* 198 */ \
    X(ResetDefect)               /* 199 */ \
    X(AAF)                       /* 200 */ \
    X(get_ModelExtra)            /* 201 */ \
    X(get_DeviceTableByte)       /* 202 */ \
    X(RdEEPROM)                  /* 203 */ \
    X(WrEEPROM)                  /* 204 */ \
    X(get_LensInfo)              /* 205 */ \
    X(get_AFState)               /* 206 */ \
    X(put_AFMode)                /* 207 */ \
    X(put_AFRoi)                 /* 208 */ \
    X(put_AFAperture)            /* 209 */ \
    X(put_AFFMPos)               /* 210 */ \
    X(PullImageWithTimeout)      /* 211 */ \
    X(PullStillImageWithTimeout) /* 212 */ \
    X(GigeVendor)                /* 213 */ \
    X(get_ModelLimit)            /* 214 */ \
    X(ApplyDefaults)             /* 215 */ \
    X(SetHwEvent)                /* 216 */ \
    X(query_DeviceB)             /* 217 */ \
    X(query_DeviceA)             /* 218 */

// No enumerator has an explicit value, so they count up from 0: k_QueryInterface is 0, k_start 153
// and k_query_DeviceA 218. An entry inserted in the middle moves all that follow: one placed
// before start would make k_start 154 and shift the frame entries from 160 to 165 up to 161 to
// 166. An entry appended at the end leaves the existing numbers alone. The fixed uint16_t type
// means that a cast from any 16-bit number is well defined, even one with no enumerator.
enum class IcamSlot : uint16_t {
// The comma belongs to this macro because the list has no separators of its own; the one after the
// last entry leads on to kCount. Pasting with ## uses the name exactly as written in the list, so
// a header that defines a macro of the same name as an operation does not alter the enumerator.
// The helper is undefined right after use and does not reach the including files, while
// VANDREL_ICAM_SLOTS stays defined because icam_slots.cpp needs it.
#define VANDREL_ICAM_SLOT_ENUM(name) k_##name,
    // The list is one logical line joined by backslashes. Lines are joined before comments are
    // removed, so a // comment inside the list would swallow all entries after it; that is why the
    // slot numbers stand in block comments. Each entry but the last needs its trailing backslash,
    // and a new last entry means adding one to the line before it. A name entered twice fails to
    // compile here as a repeated enumerator.
    VANDREL_ICAM_SLOTS(VANDREL_ICAM_SLOT_ENUM)
#undef VANDREL_ICAM_SLOT_ENUM
        kCount
};

// kCount follows the last operation, so its value is the number of entries: 218 + 1 = 219. It is a
// bound, not an operation, and has to stay last in the enum. The cast is needed because a scoped
// enum does not convert to an integer by itself. IcamSlotName uses this constant as its limit, and
// icam_slots.cpp checks the length of its name table against it.
constexpr uint16_t kIcamSlotCount = static_cast<uint16_t>(IcamSlot::kCount);
// Stops the build of any source that includes this header when an entry is lost or added, as the
// count becomes 218 or 220; a deliberate addition has to change the number here as well. Two
// entries that trade places still give 219 and pass, although both slot numbers have changed, so
// the order needs checking by eye.
static_assert(kIcamSlotCount == 219, "ICam has 219 operations");

// The operation's name; null beyond the table.
const char* IcamSlotName(IcamSlot slot);

}  // namespace vandrel
