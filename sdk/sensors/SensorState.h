// What a sensor unit keeps in the device object besides its registers: the
// window limits and the exposure times.
#pragma once

#include <cstdint>

#include "ZDQApi.h"

// Field-of-view limits of the sensor: the offsets from a field-of-view start
// to the chip's window registers and the window's size limits.
struct RoiLimits {
    std::int32_t nColumnOffset = 0;
    std::int32_t nRowOffset = 0;
    std::int32_t nMinWidth = 0;
    std::int32_t nMinHeight = 0;
    std::int32_t nMaxWidth = 0;
    std::int32_t nMaxHeight = 0;
};

struct SensorState {
    static constexpr float kDefaultExposureTimeMs = 50.0f;

    RoiLimits roi;
    // The exposure the chip runs with now, from its exposure register.
    float fExposureTime = kDefaultExposureTimeMs;
    // The exposure the caller asked for last; re-applied when the line time
    // changes, so the time in ms survives window, blanking and skip changes.
    float fRequestedExposureTime = kDefaultExposureTimeMs;
};

// Runs a write of the exposure with the request set to fMs, so that what the
// write sets off sees the new request; a write that fails gives the previous
// request back, so a failed call leaves nothing for a later re-apply.
template <typename Write>
int WriteRequestedExposure(SensorState& state, float fMs, Write&& write) {
    const float fPrevious = state.fRequestedExposureTime;
    state.fRequestedExposureTime = fMs;
    const int nRet = write();
    if (nRet != RET_SUCCESS) {
        state.fRequestedExposureTime = fPrevious;
    }
    return nRet;
}
