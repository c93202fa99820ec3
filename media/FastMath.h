#pragma once

#include <vector>

// Sine and cosine from a 4096-entry table: nodes turn with these, not with the library functions.
float FastCos(float angle);
float FastSin(float angle);

// The sum of coefficient i times x to the power i.
float EvaluatePolynomial(const std::vector<float>& coefficients, float x);
