#include "trakeye.h"
