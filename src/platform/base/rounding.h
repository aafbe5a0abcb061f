#pragma once

// Rounds to the given decimals, an exact half going to the even neighbour, computed in
// extended precision. Decimals outside 0..9 are clamped.
double RoundTo(int decimals, double value);
