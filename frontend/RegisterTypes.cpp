#include "app/RegisterTypes.h"

void RegisterFrontendTypes() {}
