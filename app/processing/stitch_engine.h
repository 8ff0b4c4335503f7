#pragma once
// What the stitching view asks of a live stitching engine, and no more: the
// blend stage's copy of a canvas region, the stop, and the rectangle that
// holds the panorama. The engine outlives the view's use of it; its owner
// (the camera wrapper) deletes it.
class ZxStitchEngine {
  public:
    virtual ~ZxStitchEngine() = default;

    // Copies the canvas region (x, y, w, h), resampled to dstW x dstH, into
    // `dst` as 24-bit RGB rows padded to four bytes, under the engine's own
    // lock. False, `dst` untouched, while the canvas is being enlarged.
    virtual bool getData(void* dst, int dstW, int dstH, int x, int y, int w, int h) = 0;
    // Stops the stitching worker and waits for it.
    virtual void stopProcess() = 0;
    // The part of the finished canvas that holds the panorama; all 0 when
    // nothing was stitched.
    virtual void getCropParams(int& x, int& y, int& w, int& h) = 0;
};
