#pragma once
#include "platform/ui/Selectable.h"
