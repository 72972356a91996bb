#include "TPicture.h"
