#include "app/RegisterTypes.h"

void RegisterVehiclesTypes() {}
