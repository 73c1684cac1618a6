#include "frameimage.h"
