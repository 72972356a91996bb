#include "TTextWriter.h"
