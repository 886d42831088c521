#include "app/RegisterTypes.h"

void RegisterCameraTypes() {}
