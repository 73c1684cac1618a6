#pragma once
// The interface of the tool's image writer module (trakeye-imagewriter.so): the image formats
// of Qt Gui for the tool, which does not link Qt Gui itself. The tool loads the module by path
// (picturefile.cpp) and finds these two functions by name.

extern "C" {
// The formats Qt can write, lower-case and comma-separated, NUL-terminated in text[0..size).
// Returns the length of the whole list, which may be more than fitted.
typedef int (*TrakeyeImageFormats)(char *text, int size);
// Whether `format` (a lower-case suffix) can be written: 1 or 0.
typedef int (*TrakeyeCanWriteImage)(const char *format);
// Saves width x height 8-bit RGB pixels (rows packed, from the top) in the format the file's
// suffix names, as the window saves its images. 1 on success; 0 with the reason, NUL-terminated,
// in error[0..errorSize).
typedef int (*TrakeyeSaveImage)(const unsigned char *rgb, int width, int height, const char *path,
                                char *error, int errorSize);
}
