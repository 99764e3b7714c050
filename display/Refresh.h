// Refresh-rate control: a VBE 3.0 adapter can set a mode with an explicit
// CRTC timing instead of its default one (usually 60 Hz). The wanted rate
// comes from "frekvence" in the section "[VESA]" of the configuration file
// (0 = the adapter's default timing); it is checked against what the
// monitor reports over DDC, the user is asked on the text screen when the
// monitor gives no usable answer, and the rate finally in force is written
// back, so a rate that failed once is 0 in the file afterwards.
//
// VBE services used: 4F01h (MaxPixelClock at 3Eh of the mode information),
// 4F15h subfunction 01h (EDID block 0), 4F0Bh subfunction 00h (closest pixel
// clock), 4F02h with bit 11 and the CRTC block.
#pragma once

#include <cstdint>

#include "storage/Config.h"

namespace display {

inline constexpr size_t kCrtcBlockBytes = 59;
inline constexpr size_t kEdidBytes = 128;

struct RefreshState {
    uint16_t RefreshRate = 0;  // Hz; 0 = default timing; kept between mode sets
    // The configuration description of one SetGraphicsMode call.
    storage::ConfigFile config;
};
RefreshState& Refresh();
// Restores the state the program starts with (rate 0, no description).
void RefreshInit();

// A rate in Hz that the monitor reports for the screen size (ScreenMaxX/Y),
// or 0: none, no DDC answer, or wanted 0.
uint16_t FindDdcRefresh(uint16_t mode, uint16_t wanted);
// Fills the 59-byte CRTC block for RefreshRate and the screen size; sets
// RefreshRate to 0 when the timing cannot be used.
void ComputeCrtcTiming(uint8_t* block, uint16_t mode);

// The three places of the refresh control inside SetGraphicsMode:
// before the adapter is asked anything, the "[VESA]" description;
void PrepareRefreshSetting();
// once the mode is chosen, reading the file (VBE 3.0 only), the decision
// with the text-screen prompt, and the CRTC block; true when a rate is in
// force and the mode is to be set with the block;
bool DecideRefreshRate(uint16_t mode, uint8_t* crtc_block);
// after the mode set, the rate in force (0 when the timing was refused)
// written back, and the description released.
void WriteRefreshSetting(bool rate_in_force);

}  // namespace display
