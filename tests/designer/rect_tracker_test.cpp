// The tracker around what the canvas selected: which handle a point hits, and the
// rectangle each handle makes of a drag.
#include "designer/rect_tracker.h"

#include <gtest/gtest.h>

namespace {

TEST(RectTrackerTest, HandlesOfTheResizeOutsideStyleStandOutsideTheRectangle)
{
    const CRectTracker tracker(QRect(100, 100, 50, 40), CRectTracker::solidLine | CRectTracker::resizeOutside);
    // With resizeOutside the true rectangle reaches 7 pixels past each side, 100−7 = 93 and 50+2×7
    // = 64 by 40+2×7 = 54, so the handles sit in that outer band rather than on the edges.
    EXPECT_EQ(tracker.GetTrueRect(), QRect(93, 93, 64, 54));
    const struct {
        QPoint at;
        int hit;
    } cases[] = {
        {{95, 95}, CRectTracker::hitTopLeft},     {{152, 95}, CRectTracker::hitTopRight},
        {{152, 142}, CRectTracker::hitBottomRight}, {{95, 142}, CRectTracker::hitBottomLeft},
        {{124, 95}, CRectTracker::hitTop},          {{152, 119}, CRectTracker::hitRight},
        {{124, 142}, CRectTracker::hitBottom},      {{95, 119}, CRectTracker::hitLeft},
        {{100, 100}, CRectTracker::hitMiddle},      {{149, 139}, CRectTracker::hitMiddle},
        {{110, 95}, CRectTracker::hitNothing},      {{160, 160}, CRectTracker::hitNothing},
    };
    // Each failing case prints its point, so a wrong handle shows which spot was mistested.
    for (const auto &c : cases)
        EXPECT_EQ(tracker.HitTest(c.at), c.hit) << c.at.x() << "," << c.at.y();
    // An empty tracker is hit nowhere.
    EXPECT_EQ(CRectTracker(QRect(), CRectTracker::resizeOutside).HitTest(QPoint(0, 0)), CRectTracker::hitNothing);
}

// TrackTo moves only the edges the handle owns by the drag vector by−from, here (10, 5); for
// hitTopLeft the left goes 100→110 and the top 100→105 while the right and bottom stay, giving
// 40×35.
TEST(RectTrackerTest, EachHandleMovesItsOwnEdgesAndTheMiddleMovesTheWhole)
{
    const QRect start(100, 100, 50, 40);
    const QPoint from(0, 0), by(10, 5);
    const struct {
        int hit;
        QRect rect;
    } cases[] = {
        {CRectTracker::hitMiddle, {110, 105, 50, 40}},     {CRectTracker::hitTopLeft, {110, 105, 40, 35}},
        {CRectTracker::hitTopRight, {100, 105, 60, 35}},   {CRectTracker::hitBottomRight, {100, 100, 60, 45}},
        {CRectTracker::hitBottomLeft, {110, 100, 40, 45}}, {CRectTracker::hitTop, {100, 105, 50, 35}},
        {CRectTracker::hitRight, {100, 100, 60, 40}},      {CRectTracker::hitBottom, {100, 100, 50, 45}},
        {CRectTracker::hitLeft, {110, 100, 40, 40}},       {CRectTracker::hitNothing, start},
    };
    // Each failure prints the handle's hit code.
    for (const auto &c : cases)
        EXPECT_EQ(CRectTracker::TrackTo(start, c.hit, from, by), c.rect) << c.hit;
    // Dragged past the opposite edge, the rectangle comes back the right way round.
    EXPECT_EQ(CRectTracker::TrackTo(start, CRectTracker::hitLeft, QPoint(100, 0), QPoint(170, 0)),
              QRect(150, 100, 20, 40));
    // The bottom edge dragged from 140 to 90 ends above the top at 100, so the result runs from 90
    // down to 100, 10 high.
    EXPECT_EQ(CRectTracker::TrackTo(start, CRectTracker::hitBottom, QPoint(0, 140), QPoint(0, 90)),
              QRect(100, 90, 50, 10));
}

} // namespace
