#pragma once
// Conversions between the camera's pictures and QImage, shared by the window and the
// command-line tool.
