#pragma once
// Tells a physics-step handler whether another physics step already ran in this rendered frame.

class OneFrameFixedUpdate {
public:
    // Counts the call; true when the rendered frame is the one seen last.
    bool IsSameFrameCountFrame();
    // The same test without counting.
    bool IsSameFrame();
    int FixedCounts() const { return _fixedCounts; }

private:
    int _prevFrame = 0;
    int _fixedCounts = 1;
};
