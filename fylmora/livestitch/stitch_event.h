#pragma once
// Event codes of live stitching, from the canvas to the engine and from the
// engine to its owner.

namespace fylmora {

enum eFylmoraStitchEvent : int {
    StitchEventBlended = 0,       // the blend worker took one frame (canvas to engine only)
    StitchEventError = 1,         // processing raised an error; the worker has stopped
    StitchEventNoMemory = 2,      // lack of memory while processing or while growing the canvas
    StitchEventExpanding = 3,     // the canvas is about to grow
    StitchEventExpandFailed = 4,  // growing the canvas failed, other than for memory
    StitchEventExpanded = 5,      // the canvas has grown
    StitchEventLost = 7,
    StitchEventFound = 8,
    StitchEventRepairOn = 9,
    StitchEventRepairOff = 10,
    StitchEventRestartOn = 13,
    StitchEventRestartOff = 14,
    StitchEventRefSet = 22,
    StitchEventRefFailed = 23,
    StitchEventRepairFailed = 24,
    StitchEventRefPos = 25,
};

// Receives event codes on the thread that raised them, with no lock held.
using FylmoraStitchEventCallback = void (*)(void* context, eFylmoraStitchEvent code);

}  // namespace fylmora
