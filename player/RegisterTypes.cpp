#include "app/RegisterTypes.h"

void RegisterPlayerTypes() {}
