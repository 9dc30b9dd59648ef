// The entry points of the runner's picture module (libanalyse_project_pictures.so), which the
// runner looks up by name after loading the module from its own folder.
#pragma once

#include "platform/drawing_surface.h"

#define TAVO_PICTURES_EXPORT __attribute__((visibility("default")))

// Starts the graphics (QT_QPA_PLATFORM as set) and opens a white drawing area of width x height
// pixels, which stays the module's until tavo_close_pictures; `program` names the application.
using TavoOpenPictures = tavo::DrawingSurface* (*)(char* program, int width, int height);
// Closes the drawing area, then the graphics.
using TavoClosePictures = void (*)();

namespace tavo {

inline constexpr const char* kPictureModuleName = "libanalyse_project_pictures.so";
inline constexpr const char* kOpenPicturesName = "tavo_open_pictures";
inline constexpr const char* kClosePicturesName = "tavo_close_pictures";

}  // namespace tavo
