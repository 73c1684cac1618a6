#pragma once
// The frames and tracking bitmaps a wire session holds: each complete "SF" or "SB" exchange of a
// section, decoded from the bytes the camera sent as the client reads them (trakeye_frame.cpp).
// A transfer cut short (cancelled, a pulled cable, the file ending) or refused yields nothing.

#include "trakeye_records.h"
#include "wiresession.h"

#include <QList>

#include <cstdint>
#include <vector>

struct SessionPicture {
    enum Kind { Frame, Bitmap };
    Kind kind = Frame;
    int section = 0;      // the section of the session it came in
    qint64 elapsedUs = 0; // when its last byte came, in its section's time
    int width = 0, height = 0;     // a frame's size
    std::vector<uint16_t> pixels;  // a frame's RGB 5-6-5 pixels, row after row
    Trakeye_image_data_t bitmap = {};
};

QList<SessionPicture> sessionPictures(const WireSession &session);
