#include "app/RegisterTypes.h"

void RegisterWeaponsTypes() {}
