#pragma once

// Waits a given time in seconds (fractions count) on a clock that never goes back, letting window
// events run meanwhile. The wait sleeps in an event loop woken by a timer at the deadline, so it
// costs no CPU; it returns once strictly more than the given time has passed.
//
// When the application is quitting (every event loop is told to end, and no new one runs), the wait
// returns at once instead of spinning.
void WaitSeconds(double seconds);
