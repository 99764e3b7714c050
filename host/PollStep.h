// The poll rule the window (Sdl.cpp) and the page (WebHost.cpp) share: when
// input is taken, when a frame may be presented, and when the host may
// sleep. Each host keeps one PollState and calls these at its polls; how
// it reads input and shows a frame is its own.
#pragma once

#include <cstdint>

#include "platform/Host.h"

namespace host {

struct PollState {
    int quiet_polls = 0;           // polls in a row whose frame check found nothing new
    bool need_present = true;      // the picture changed since the last present
    uint64_t next_present_us = 0;  // when the next present is due (the host's clock)
    // Mouse input delivered to the driver that the program has not read
    // yet, and the polls since then.
    bool unread_mouse_input = false;
    bool unread_button = false;  // a button change the program has not read yet
    int polls_since_mouse_input = 0;
    // Polls since the host last delivered any input: the program gets as
    // many polls as a script waits to answer it before the host sleeps.
    int polls_since_input = 1 << 30;
};

// True while the program waits for a raw key after writing to the console
// in a graphics mode: the host then shows the text screen (FrameShowConsole).
bool ConsoleOverGraphics(platform::PollKind kind);

// The frame check of a poll, with the console shown over a graphics
// picture or not; true when the picture changed (a present is then needed).
bool PollCheckFrame(PollState& poll, bool console);

// The program sees the buttons only as they are when it reads the driver,
// so a press and its release handled in the same poll (a quick click, or
// one sent by a tool) would never reach it. After a button change no
// further input is taken until the program has read the mouse, or has gone
// on for a while without reading it. True while input must wait.
bool ButtonUnread(const PollState& poll);

// Input delivered at this poll: mouse input (motion or a button) and any.
void NoteMouseInput(PollState& poll);
void NoteInputTaken(PollState& poll);
// A button change delivered to the driver.
void DeliverButton(PollState& poll, uint16_t bit, bool down);
// Lets go of every button the program sees down (*buttons, which it
// clears) and of the shift keys: the focus was lost or the mouse released.
void ReleaseAll(uint16_t* buttons);

// Mouse input shows in the next frame only if no frame is presented
// between its delivery and the program's reaction. The program reads the
// driver in a mouse-state poll and draws the moved pointer before its next
// poll; input delivered in a key poll is read one poll later. So a present
// waits until the program has read the input, or has gone on for a while
// without reading the mouse (a raw key wait, a key-only loop). Nor is a
// frame presented while the program shows its pointer: the picture is not
// finished. True when a present is needed, allowed and due at now_us.
bool PresentDue(const PollState& poll, uint64_t now_us);
// A present began at now_us (the host clears need_present once it showed
// the frame): the next is due half a refresh period later, counted from
// this one's start so that a slow present does not push every later one
// back. A whole period would show input that arrives just after a present
// later than one period (the program's reaction and the display server add
// to the wait), and a pointer reporting twice per refresh would see every
// other motion merged into the next frame.
void NotePresented(PollState& poll, uint64_t now_us);

// How long the host may sleep at this poll, in milliseconds; 0: not at
// all. The host sleeps only once the program waits (16 quiet polls, and as
// many since input was delivered) and nothing is pending: no announced
// writes untaken, no mouse input the program has yet to draw, and a needed
// present only until it is due.
int PollSleepMs(const PollState& poll, uint64_t now_us, int idle_ms);

// The end of a poll: the driver call that polled returns the state with
// everything delivered so far.
void EndPoll(PollState& poll, platform::PollKind kind);

}  // namespace host
