#pragma once
// The tutorial's hint queue; completed hints are remembered by name in the profile.

class TrainingManager {
public:
    static constexpr const char* CompletedTrainingsArrayName = "CompletedTrainingsArray";

    // Clears the stored names of completed hints (profile resets, the tutorial toggle).
    static void ClearCompletedTrainingsInfo();
};
