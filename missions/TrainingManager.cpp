/*
 * Empties the stored string array that holds the completed hints.
 */
#include "missions/TrainingManager.h"

#include <string>

#include "foundation/BaseProfile.h"

void TrainingManager::ClearCompletedTrainingsInfo() { BaseProfile::ClearArray<std::string>(CompletedTrainingsArrayName); }
