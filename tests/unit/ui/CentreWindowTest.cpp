/*
 * Checks CentredPosition with plain rectangles, so no window is created: the corner is centred
 * over the owner, or over the work area without one, then moved to stay inside.
 */
#include <gtest/gtest.h>

#include "ui/CentreWindow.h"

TEST(CentredPositionTest, CentresOverTheOwnerOrTheWorkAreaAndStaysInside) {
    const RECT work{0, 0, 1000, 700};
    const RECT window{0, 0, 200, 100};
    const struct {
        const char* name;
        bool hasOwner;
        RECT owner;
        RECT window;
        POINT expected;
    } cases[] = {
        {"no owner", false, {}, window, {400, 300}},
        {"over the owner", true, {100, 100, 500, 400}, window, {200, 200}},
        {"owner near the right edge", true, {900, 100, 1300, 300}, window, {800, 150}},
        {"owner above the top", true, {100, -300, 300, -100}, window, {100, 0}},
        {"larger than the work area", false, {}, {0, 0, 1200, 800}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For the owner near the right edge, 900 + (400 - 200) / 2 gives 1000, pulled back to 1000
        // - 200 = 800. A window too large starts at the top left corner.
        POINT corner = CentredPosition(c.window, c.hasOwner ? &c.owner : nullptr, work);
        EXPECT_EQ(corner.x, c.expected.x);
        EXPECT_EQ(corner.y, c.expected.y);
    }
    // A work area that does not start at the origin (a second monitor, a taskbar on top).
    POINT corner = CentredPosition(window, nullptr, RECT{1000, 40, 2000, 740});
    EXPECT_EQ(corner.x, 1400);
    EXPECT_EQ(corner.y, 340);
}
