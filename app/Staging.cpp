#include "app/Staging.h"
