/*
 * Checks a laid cable between two towers: positions along it, weights on it, freezing and
 * releasing, and the sizes of its parts. Laid builds the row, lays the cables and lets them hang
 * for half a second, so the tests begin with a settled, sagging cable. A position on the cable is
 * a fraction from 0 up to but not including 1, which selects one of 30 parts and a place between
 * that part's start and the next one's. Expected points come from the markers and anchors of the
 * same cable, so they hold however it sags.
 */
#include "StageRow.h"

#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "game/content/stage/CablePartTemplate.h"
#include "game/stage/CablePartCtrl.h"

#include <gtest/gtest.h>

using namespace stage_test;

namespace {

// Two towers 18 apart, cables laid and hung for a moment.
struct Laid : Row {
    Laid() : Row(rowData({qv::Vec3(0, 0, 0), qv::Vec3(0, 0, 18)})) {
        lay();
        run(0.5f);
    }
    CableCtrl& c() { return cable(0, 0); }
    qv::Rigidbody& part(int i) {
        return *c().cableParts[static_cast<size_t>(i)]->getComponent<qv::Rigidbody>();
    }
    // Where part i begins in world space. Segment i runs from here to the start of part i + 1, or
    // to the far anchor for the last part.
    qv::Vec3 startMarker(int i) {
        return c()
            .cableParts[static_cast<size_t>(i)]
            ->getComponent<CablePartCtrl>()
            ->cablePosStart->transform()
            .position();
    }
    qv::Vec3 anchor(int i) { return c().cablePos[static_cast<size_t>(i)]->transform().position(); }
};

// Compares the distance between the points, not the single coordinates, so one failure message
// covers the whole position.
void expectNear(qv::Vec3 a, qv::Vec3 b, const char* what) {
    EXPECT_LT(glm::length(a - b), 1e-5f) << what;
}

} // namespace

TEST(Cable, PositionsAlongTheSegments) {
    Laid row;
    CableCtrl& c = row.c();
    expectNear(c.calcCablePos(0.0f), row.anchor(0), "0: the near anchor");
    expectNear(c.calcCablePos(1.0f / 30.0f), row.startMarker(1), "1/30: the start of part 1");
    qv::Vec3 mid = c.calcCablePos(1.5f / 30.0f);
    expectNear(mid, (row.startMarker(1) + row.startMarker(2)) * 0.5f, "halfway along segment 1");
    // The largest float below 1: it still belongs to part 29, while 1 itself is already outside
    // the range.
    float justBelow = 0.99999994f;
    qv::Vec3 end = c.calcCablePos(justBelow);
    // How far the point lies into the last segment, computed with the same rounded step of 1/30 so
    // that both sides carry the same error.
    float t = justBelow / 0.033333335f - 29.0f;
    expectNear(end, row.startMarker(29) + (row.anchor(1) - row.startMarker(29)) * t,
               "part 29's start to the far anchor");
    qv::Vec3 last = c.cableParts.back()->transform().position();
    expectNear(c.calcCablePos(1.0f), last, "1: the last part, not the far anchor");
    expectNear(c.calcCablePos(-0.1f), last, "negative: the last part");
    EXPECT_EQ(c.getCableParts(1.0f), nullptr);
    // Cut in single precision: 0.5 / 0.033333335 is 14.999999, part 14.
    EXPECT_EQ(c.getCableParts(0.5f), c.cableParts[14].get());
    EXPECT_EQ(c.getCableParts(0.51f), c.cableParts[15].get());
    EXPECT_EQ(c.calcCableAcceleration(-1.0f), 0.0f);
    // The sag: the first half of the cable runs downhill toward the far tower.
    EXPECT_GT(c.calcCableAcceleration(0.2f), 0.0f);
    EXPECT_LT(c.calcCableAcceleration(0.8f), 0.0f);
    // 0.51 divided by the step is about 15.3, so the vector leads from the start of part 15 to
    // that of part 16.
    qv::Vec3 v = c.calcCableVector(0.51f);
    expectNear(v, row.startMarker(16) - row.startMarker(15), "the segment's vector");
}

TEST(Cable, WeightMakesOnePartHeavyAndItsNeighboursLight) {
    Laid row;
    CableCtrl& c = row.c();
    struct Case {
        float percent;
        int heavy;
        std::vector<int> light;
    } cases[] = {{0.01f, 0, {1}}, {0.99f, 29, {28}}, {0.51f, 15, {14, 16}}};
    // The parts at the two ends have one neighbour only, so a single part becomes light there.
    for (const Case& k : cases) {
        // A new cable for each case, because a weight changes the masses and would spoil the
        // values read into before.
        Laid fresh;
        CableCtrl& f = fresh.c();
        std::vector<float> before;
        for (int i = 0; i < 30; ++i)
            before.push_back(fresh.part(i).mass());
        f.calcCableWeit(k.percent, 1, 0);
        for (int i = 0; i < 30; ++i) {
            float expected = before[static_cast<size_t>(i)];
            if (i == k.heavy) expected = 0.3f;
            for (int l : k.light)
                if (i == l) expected = 0.1f;
            EXPECT_FLOAT_EQ(fresh.part(i).mass(), expected)
                << "percent " << k.percent << " part " << i;
        }
    }
    c.calcCableWeit(0.51f, 75, -1);
    // Each component is 75 * 0.75 = 56.25: one pulls down, the other goes along +x for a third
    // argument of -1.
    EXPECT_EQ(row.part(15).pendingForce(), qv::Vec3(56.25f, -56.25f, 0));
    c.calcCableWeit(1.0f, 75, -1); // outside: nothing
    c.calcCableWeit(-0.5f, 75, -1);
    // The force is unchanged, so fractions outside the range added nothing to any pull on this
    // part.
    EXPECT_EQ(row.part(15).pendingForce(), qv::Vec3(56.25f, -56.25f, 0));
    row.tick();
    EXPECT_EQ(row.part(15).pendingForce(), qv::Vec3(0)) << "a weight lasts one physics step";
}

TEST(Cable, FreezeAndReleaseOnlyChangeWhatIsNotAlready) {
    Laid row;
    CableCtrl& c = row.c();
    qv::Rigidbody& marker = *c.cablePos[0]->getComponent<qv::Rigidbody>();
    c.cablesFix(false); // never frozen: nothing to do
    EXPECT_TRUE(marker.useGravity());
    EXPECT_FALSE(row.part(3).isKinematic());
    c.cablesFix(true);
    // The first, a middle and the last part stand for the whole cable.
    for (int i : {0, 15, 29}) {
        EXPECT_TRUE(row.part(i).isKinematic());
        EXPECT_FALSE(row.part(i).useGravity());
        EXPECT_EQ(row.part(i).constraints(), qv::RigidbodyConstraints::FreezeAll);
    }
    EXPECT_FALSE(marker.useGravity());
    EXPECT_TRUE(marker.isKinematic()) << "anchors stay kinematic";
    row.tick();
    qv::Vec3 held = row.c().cableParts[10]->transform().position();
    // A second freeze changes nothing, even after someone touched a part.
    row.part(10).setConstraints(qv::RigidbodyConstraints::None);
    c.cablesFix(true);
    // Had the second call frozen the parts again, the constraint would be back.
    EXPECT_EQ(row.part(10).constraints(), qv::RigidbodyConstraints::None);
    // Put back by hand, since the cable takes itself for frozen and the part has to be held for
    // the check below.
    row.part(10).setConstraints(qv::RigidbodyConstraints::FreezeAll);
    // 0.33 falls on part 9, which makes part 10, the one being watched, its neighbour.
    c.calcCableWeit(0.33f, 400, 0); // a weight on a frozen cable does not move it
    row.run(0.5f);
    // An exact comparison on purpose: a frozen part may not move even by a rounding error.
    EXPECT_EQ(row.c().cableParts[10]->transform().position(), held);
    EXPECT_EQ(c.partsVelocity(), 0.0f);
    c.cablesFix(false);
    EXPECT_TRUE(marker.useGravity());
    EXPECT_FALSE(row.part(10).isKinematic());
    EXPECT_EQ(row.part(10).constraints(), qv::RigidbodyConstraints::None);
}

TEST(Cable, OnceFrozenThePartsHangUnderThePlayPullForGood) {
    // While it settles hidden a cable is pulled harder and damped more; the
    // runner's weight and the kicks on a released cable expect play values.
    Laid row;
    CableCtrl& c = row.c();
    // Makes sure that the settling values are in force first; otherwise the checks after the
    // release would prove nothing.
    ASSERT_GT(row.part(7).gravityScale(), 1.0f) << "laid cables settle under a stronger pull";
    c.cablesFix(true);
    c.cablesFix(false);
    for (int i : {0, 7, 29}) {
        EXPECT_EQ(row.part(i).gravityScale(), 1.0f) << "part " << i;
        EXPECT_EQ(row.part(i).drag(), kCablePartDrag) << "part " << i;
        EXPECT_FALSE(row.part(i).settleDamping()) << "part " << i;
    }
}

// Nothing has been laid, so the cable has no parts. Queries give zero, and neither a weight nor a
// new span may create parts or fail.
TEST(Cable, BeforeItIsLaidACableAnswersQuietly) {
    Row row(rowData({qv::Vec3(0, 0, 0), qv::Vec3(0, 0, 18)}));
    CableCtrl& c = row.cable(0, 2);
    EXPECT_EQ(c.calcCablePos(0.5f), qv::Vec3(0));
    EXPECT_EQ(c.partsVelocity(), 0.0f);
    c.calcCableWeit(0.5f, 1, 0);
    c.setTowerCablePosDistance(18.0f);
    EXPECT_TRUE(c.cableParts.empty());
}

TEST(Cable, PartsAreSizedToTheSpan) {
    // setCableSize with the whole span, in single precision.
    Laid row;
    CablePartCtrl& p = *row.c().cableParts[7]->getComponent<CablePartCtrl>();
    qv::ConfigurableJoint& j = *row.c().cableParts[7]->getComponent<qv::ConfigurableJoint>();
    p.setCableSize(12.0f);
    // For a span of 12 this is -0.38, and +0.38 for the connected side. The formula is spelled out
    // in the same float steps because the comparison is exact.
    EXPECT_EQ(j.anchor(), qv::Vec3(0, 12.0f / -30.0f * 950.0f / 1000.0f, 0));
    EXPECT_EQ(j.connectedAnchor(), qv::Vec3(0, 12.0f / 30.0f * 950.0f / 1000.0f, 0));
    EXPECT_FLOAT_EQ(p.cablePartLine->transform().localScale().y, 0.726f);
    p.setCableSizeStart(qv::Vec3(0, 3, 4));
    // The vector (0, 3, 4) has length 5, so the scale is 5 / 1.6 * 1.5 = 4.6875.
    EXPECT_FLOAT_EQ(p.cablePartLine->transform().localScale().y, 5.0f / 1.6f * 1.5f);
    EXPECT_EQ(p.cablePartLine->transform().localPosition(), qv::Vec3(0));
    p.setCableSizeEnd(qv::Vec3(0, 3, 4));
    EXPECT_FLOAT_EQ(p.cablePartLine->transform().localScale().y, 5.0f);
    EXPECT_FLOAT_EQ(p.cablePartLine->transform().localPosition().y, -4.5f);
    // The drawn ends stretch out from the first and the last part.
    auto* first = row.c()
                      .cableParts.front()
                      ->getComponent<CablePartCtrl>()
                      ->cablePartLine->getComponent<qv::LineRenderer>();
    auto* last = row.c()
                     .cableParts.back()
                     ->getComponent<CablePartCtrl>()
                     ->cablePartLine->getComponent<qv::LineRenderer>();
    // Only the outer ends differ: point 0 of the first part at -0.7125 and point 1 of the last
    // part at 0.975.
    EXPECT_EQ(first->position(0), qv::Vec3(0, 0.95f * -0.75f, 0));
    EXPECT_EQ(last->position(1), qv::Vec3(0, 1.3f * 0.75f, 0));
}
