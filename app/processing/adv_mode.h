#pragma once
// The processing modes the advanced tool bar starts and the camera runs:
// live stitching and extended depth of field.

enum eAdvMode : int { AdvStitch = 0, AdvEdf = 1 };
