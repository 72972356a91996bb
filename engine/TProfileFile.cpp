#include "TProfileFile.h"
