#pragma once
// Named types of the game register through one function per folder (in that folder's
// RegisterTypes.cpp), called once at start by the game and by each test program. A new type that
// is created, found or called by name is added to its folder's function; a new folder adds its
// function here and to RegisterGameTypes.

void RegisterFoundationTypes();
void RegisterCameraTypes();
void RegisterPlayerTypes();
void RegisterWeaponsTypes();
void RegisterVehiclesTypes();
void RegisterNpcTypes();
void RegisterTrafficTypes();
void RegisterMissionsTypes();
void RegisterEconomyTypes();
void RegisterFrontendTypes();

// The engine layer's types, then every game folder's; safe to call more than once.
void RegisterGameTypes();
