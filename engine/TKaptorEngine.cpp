#include "TKaptorEngine.h"
