#include "app/RegisterTypes.h"
#include "economy/WeaponNameList.h"
#include "platform/core/Serializer.h"

void RegisterEconomyTypes() { platform::TypeOf<Game::Shop::WeaponNameList>(); }
