#pragma once

#include "core/util/Vector2.h"

#include <cstdint>
#include <vector>

// |a - b| <= epsilon in single precision; false when either is not a number.
bool IsNearlyEqual(float a, float b, float epsilon);

float RoundToStep(float value, float step);

// The value truncated to an int, saturated at the type's limits; 0 when it is not a number.
int32_t SaturatingInt(double value);
// 64-bit sums and differences held at the type's limits instead of wrapping.
int64_t SaturatingAdd(int64_t a, int64_t b);
int64_t SaturatingSub(int64_t a, int64_t b);

// The coefficients c0 ... c(n-1) of the polynomial through the n points, appended to coefficients.
// 0 on success; 1, with nothing appended, when the system is singular (two points share their x).
int FitPolynomial(std::vector<Vector2> points, std::vector<float>& coefficients);
