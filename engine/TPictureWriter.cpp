#include "TPictureWriter.h"
