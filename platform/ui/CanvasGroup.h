#pragma once
#include "platform/ui/Graphic.h"
