#pragma once

// A size designed for 96 pixels per inch at APpi pixels per inch: the
// integer part of AValue / 96 * APpi.
constexpr int vaqScaleForPpi(int AValue, int APpi)
{
    return static_cast<int>(static_cast<long long>(AValue) * APpi / 96);
}
