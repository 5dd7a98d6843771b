// Window-system events become window messages with the game's numbers: keys as virtual-key
// codes, presses with synthesised double clicks, the side buttons with their number, the wheel at 120 per notch; and the
// double-click rule itself on a table of presses.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/window.h"

namespace {

TEST(DoubleClicks, SecondPressCloseInTimeAndPlace)
{
    struct Press {
        int button;
        int32_t x, y;
        uint32_t tick;
        bool twice;
    };
    const Press presses[] = {
        {1, 10, 10, 1000, false}, {1, 12, 8, 1500, true},     // 500 ms, 2 pixels: double
        {1, 12, 8, 1600, false},                              // a third press starts again
        {1, 15, 8, 1700, false},                              // 3 pixels away
        {3, 15, 8, 1750, false},                              // another button
        {3, 15, 8, 2251, false},                              // 501 ms later
        {3, 15, 8, 2400, true},
    };
    plat::DoubleClickTracker t;
    for (const Press& p : presses)
        EXPECT_EQ(t.press(p.button, p.x, p.y, p.tick), p.twice) << p.tick;
}

TEST(WindowEvents, BecomeWindowMessages)
{
    std::string error;
    if (!plat::startVideo(error))
        GTEST_SKIP() << "no video: " << error;
    plat::clearMessages();
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F2;
    push(key);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 40;
    down.button.y = 30;
    push(down);
    push(down);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    push(wheel);
    SDL_Event side = down;
    side.button.button = SDL_BUTTON_X2;
    push(side);
    side.type = SDL_MOUSEBUTTONUP;
    push(side);
    plat::pumpWindowEvents();

    std::vector<plat::Message> got;
    plat::Message m;
    while (plat::peekMessage(m, true))
        got.push_back(m);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].message, plat::WM_KEYDOWN);
    EXPECT_EQ(got[0].wParam, 0x71u);
    EXPECT_EQ(got[1].message, plat::WM_LBUTTONDOWN);
    EXPECT_EQ(got[1].lParam, intptr_t(40 | (30 << 16)));
    EXPECT_EQ(got[2].message, plat::WM_LBUTTONDBLCLK);
    EXPECT_EQ(got[3].message, plat::WM_MOUSEWHEEL);
    EXPECT_EQ(int16_t(got[3].wParam >> 16), -240);
    // A side button: which one in the high word.
    EXPECT_EQ(got[4].message, plat::WM_XBUTTONDOWN);
    EXPECT_EQ(got[4].wParam >> 16, 2u);
    EXPECT_EQ(got[5].message, plat::WM_XBUTTONUP);
    plat::stopVideo();
}

// The pointer is where the window's own events put it, with the buttons they left held: a
// motion without a button moves it as well as a press does.
TEST(WindowEvents, KeepThePointerAndItsButtons)
{
    std::string error;
    if (!plat::startVideo(error))
        GTEST_SKIP() << "no video: " << error;
    plat::clearMessages();
    auto deliver = [](SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        plat::pumpWindowEvents();
    };
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 123;
    move.motion.y = 45;
    deliver(move);
    int32_t x = 0, y = 0;
    plat::pointerPosition(x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
    EXPECT_FALSE(plat::inputState().leftButton);

    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_RIGHT;
    down.button.x = 200;
    down.button.y = 210;
    deliver(down);
    plat::pointerPosition(x, y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 210);
    EXPECT_TRUE(plat::inputState().rightButton);
    move.motion.x = 220;
    move.motion.state = SDL_BUTTON_RMASK;
    deliver(move);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    deliver(wheel);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.x = 220;
    up.button.y = 45;
    deliver(up);
    EXPECT_FALSE(plat::inputState().rightButton);

    std::vector<plat::Message> got;
    plat::Message m;
    while (plat::peekMessage(m, true))
        got.push_back(m);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].message, plat::WM_MOUSEMOVE);
    EXPECT_EQ(got[0].wParam & 3u, 0u);
    EXPECT_EQ(got[2].message, plat::WM_MOUSEMOVE);
    EXPECT_EQ(got[2].wParam & 3u, 2u);   // the right button held
    // The wheel lands where the last motion left the pointer.
    EXPECT_EQ(got[3].message, plat::WM_MOUSEWHEEL);
    EXPECT_EQ(got[3].lParam, intptr_t(220 | (45 << 16)));
    plat::stopVideo();
}

} // namespace
