#pragma once

// Halves go up: 2.5 gives 3, -2.5 gives -2.
float Round(float x);
