// Where the player's saves live, and the lock that keeps a second copy of the game away from them:
// platform services (app/platform_services.h), implemented in each folder of platform/.
#pragma once
#include "app/platform_services.h"
