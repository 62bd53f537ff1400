#pragma once
// The rounding rules of the whole system. Every folder takes them from here (the lowest
// layer, depending on nothing of the project); vtxUtils.h passes them on.

#include <cmath>

namespace vtx {

// Halves go to the even neighbour.
inline int Round(double value)
{
    return static_cast<int>(std::nearbyint(value));
}
// Toward zero.
inline int Trunc(double value)
{
    return static_cast<int>(std::trunc(value));
}
// Integer division toward zero (C++ already truncates; named for the places that rely on it).
inline int Div(int a, int b)
{
    return a / b;
}

} // namespace vtx
