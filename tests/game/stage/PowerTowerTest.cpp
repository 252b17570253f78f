/*
 * Follows a tower row from set-up to hanging cables: which way the towers face, where a laid
 * cable's parts and joints go, how its end lines are fitted a frame later, how often decorations
 * show, and whether parts built ahead give the same cable. Each test makes its own Row, which has
 * already run one frame, then lays with lay() and moves time on with tick() or run(). The order
 * counts: cableParts is filled by laying, so it is read afterwards, and a seed must be set after
 * set-up but before laying to govern the decoration draws.
 */
#include "StageRow.h"

#include "engine/core/Template.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/stage/CablePartTemplate.h"
#include "game/stage/CablePartCtrl.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace stage_test;

TEST(PowerTower, FacesAlongTheRow) {
    // Yaw is in degrees, 0 along +z and 90 along +x. An end tower takes the heading of its single
    // span. In the bend the middle tower's neighbours lie (20, 40) apart in x and z, so it faces
    // atan2(20, 40), about 26.57 degrees. The foot raised to 3 in the fourth row must not change
    // any yaw.
    struct Case {
        std::vector<qv::Vec3> feet;
        std::vector<float> yaws;
    } cases[] = {
        {{{0, 0, 0}, {0, 0, 15}, {0, 0, 30}}, {0, 0, 0}},
        {{{0, 0, 0}, {15, 0, 0}}, {90, 90}},
        {{{0, 0, 0}, {0, 0, -15}}, {180, 180}},
        {{{0, 0, 0}, {-15, 0, 0}, {-30, 3, 0}, {-45, 0, 0}}, {270, 270, 270, 270}},
        // A bend: the middle tower faces from its previous to its next neighbour.
        {{{0, 0, 0}, {0, 0, 20}, {20, 0, 40}}, {0, std::atan2(20.0f, 40.0f) * 57.29578f, 45}},
    };
    for (const Case& c : cases) {
        Row row(rowData(c.feet));
        for (int k = 0; k < row.size(); ++k)
            EXPECT_NEAR(row.towerObject(k).transform().localEulerAngles().y,
                        c.yaws[static_cast<size_t>(k)], 1e-3f)
                << "tower " << k << " of " << row.size();
    }
}

TEST(PowerTower, FacingDoesNotDependOnWhoSetsUpFirst) {
    // Towers built facing along the row: turning them again at set-up changes no anchor.
    StageData d = rowData({{0, 0, 0}, {0, 0, 20}, {20, 2, 40}, {30, 0, 60}});
    Row row(d);
    for (int k = 0; k < row.size(); ++k) {
        qv::Quat before = row.towerObject(k).transform().rotation();
        row.tower(k).start(); // the orientation step once more, after the stage's set-up
        // The absolute value is needed because q and -q are the same rotation, so equal facings
        // may give a dot product near 1 or near -1.
        EXPECT_GT(std::fabs(glm::dot(before, row.towerObject(k).transform().rotation())),
                  0.999999f);
        for (int s = 0; s < 6; ++s)
            EXPECT_NEAR(row.tower(k).distance[s], row.stage->accumulationDistance[k][s], 1e-6f);
    }
}

TEST(PowerTower, LaysItsCablesOnTheStraightLine) {
    Row row(rowData({qv::Vec3(0, 0, 0), qv::Vec3(0, 0, 12)}));
    row.lay();
    CableCtrl& c = row.cable(0, 0);
    ASSERT_EQ(c.cableParts.size(), 30u);
    qv::Vec3 s = c.cablePos[0]->transform().position();
    qv::Vec3 e = c.cablePos[1]->transform().position();
    EXPECT_EQ(s, row.tower(0).cablePos[0]->transform().position());
    EXPECT_EQ(e, row.tower(1).cablePos[0]->transform().position());
    // Thirty parts share the 12 unit span, so they stand 12 / 30 = 0.4 apart: part 0 on the start
    // anchor, part 29 at 11.6, one step short of the end.
    for (int i = 0; i < 30; ++i) {
        qv::Vec3 p = c.cableParts[static_cast<size_t>(i)]->transform().position();
        EXPECT_NEAR(glm::length(p - (s + qv::Vec3(0, 0, 0.4f * static_cast<float>(i)))), 0.0f,
                    1e-4f)
            << i;
        // setCableSize(12): the joint reaches 0.38 to either side.
        auto* j = c.cableParts[static_cast<size_t>(i)]->getComponent<qv::ConfigurableJoint>();
        // The 0.4 spacing is cut to 95 percent and the sign puts the anchor on the negative y
        // side: 12 / -30 * 0.95 = -0.38.
        EXPECT_FLOAT_EQ(j->anchor().y, 12.0f / -30.0f * 950.0f / 1000.0f);
    }
    // The joint that closes the chain sits on the end anchor object, not on a part, so it is
    // checked apart from the loop.
    EXPECT_EQ(c.cablePos[1]->getComponent<qv::ConfigurableJoint>()->connectedAnchor(),
              qv::Vec3(0, 0.5f, 0));
    // The last tower lays nothing: its cables go.
    for (int s2 = 0; s2 < 6; ++s2) {
        EXPECT_FALSE(row.tower(1).cables[s2]->activeSelf());
        EXPECT_TRUE(row.cable(1, s2).cableParts.empty());
    }
}

TEST(PowerTower, EndPiecesFitOneFrameLater) {
    Row row(rowData({qv::Vec3(0, 0, 0), qv::Vec3(0, 0, 18)}));
    row.lay();
    CableCtrl& c = row.cable(0, 3);
    auto line = [&](size_t i) {
        return c.cableParts[i]->getComponent<CablePartCtrl>()->cablePartLine;
    };
    EXPECT_EQ(line(0)->transform().localScale().y, 0.0f) << "zero at first";
    EXPECT_EQ(line(29)->transform().localScale().y, 0.0f);
    // The routine's second step runs after the next frame's physics: it
    // measures the poses that frame leaves.
    row.world.tick(kDt);
    qv::Vec3 s = c.cablePos[0]->transform().position(), e = c.cablePos[1]->transform().position();
    // Each end line is measured past its own part to the next one in, so part 1 and part 28 are
    // needed, not 0 and 29.
    qv::Vec3 p1 = c.cableParts[1]->transform().position(),
             p28 = c.cableParts[28]->transform().position();
    float startLen = glm::length(s - p1);
    float endLen = glm::length(e - p28);
    // The first line's length is scaled by 1.5 / 1.6, the last line's is used as it is. With parts
    // 18 / 30 = 0.6 apart, an unsagged cable would give 0.6 * 0.9375 = 0.5625 here and 18 - 28 *
    // 0.6 = 1.2 for the last line.
    EXPECT_FLOAT_EQ(line(0)->transform().localScale().y, startLen / 1.6f * 1.5f);
    EXPECT_FLOAT_EQ(line(29)->transform().localScale().y, endLen);
    // The last line is also shifted by its scale: 1.2 would put it at 0.5 - 1.2 = -0.7.
    EXPECT_NEAR(line(29)->transform().localPosition().y,
                0.5f - line(29)->transform().localScale().y, 1e-5f);
}

TEST(PowerTower, DecorationsAreRareAndOnlyPartsWithThemDraw) {
    // The real template carries two decorations: about one part in 80 shows
    // the first, one in 90 of the rest the second.
    int shown[3] = {};
    // Ten rounds of 6 cables with 30 parts make 1800 parts. The odds predict about 22 of the first
    // decoration and 20 of the second, so bounds of 5 and 70 leave wide room. The round number is
    // the seed, which keeps the draws repeatable.
    for (int round = 0; round < 10; ++round) {
        Row row(rowData({qv::Vec3(0, 0, 0), qv::Vec3(0, 0, 18)}));
        row.world.random().setSeed(round);
        row.lay();
        for (int s = 0; s < 6; ++s)
            for (auto& part : row.cable(0, s).cableParts) {
                CablePartCtrl* pc = part->getComponent<CablePartCtrl>();
                ++shown[pc->colliderType];
                // Type 0 means no decoration; type n above 0 shows effect n - 1, hence the shifted
                // index.
                if (pc->colliderType > 0) {
                    EXPECT_TRUE(pc->cablePartEffect[static_cast<size_t>(pc->colliderType - 1)]
                                    ->activeSelf());
                }
            }
    }
    EXPECT_EQ(shown[0] + shown[1] + shown[2], 1800);
    EXPECT_GT(shown[1] + shown[2], 5);
    EXPECT_LT(shown[1] + shown[2], 70);

    // Parts without decorations draw no numbers at all.
    Row row(rowData({qv::Vec3(0, 0, 0), qv::Vec3(0, 0, 18)}));
    for (int s = 0; s < 6; ++s) {
        qv::Template plain = cablePartTemplate();
        // The old builder is copied out before build is replaced, so the new one can call it
        // without calling itself. It makes the whole part first and then empties the decoration
        // list.
        auto build = plain.build;
        plain.build = [build](qv::GameObject& root) {
            build(root);
            root.getComponent<CablePartCtrl>()->cablePartEffect.clear();
        };
        row.cable(0, s).cablePartPrefab = plain;
    }
    row.world.random().setSeed(42);
    row.tower(0).cablesCals();
    // A second generator with the same seed is the reference. Had laying drawn even one number,
    // the world's generator would be further along the sequence and the two values would not be
    // expected to match.
    qv::Random fresh(42);
    EXPECT_EQ(row.world.random().rangeInt(0, 1000000), fresh.rangeInt(0, 1000000));
}

// While the stage loads the towers have their cables build parts ahead; a
// cable laid from those is the cable laid from parts built on the spot: the
// same parts, poses, joints, lines, decorations and random draws, and the
// same motion after it.
TEST(PowerTower, PartsBuiltAheadLayAsPartsBuiltOnTheSpot) {
    const StageData data = rowData({qv::Vec3(0, 0, 0), qv::Vec3(0, 0, 15), qv::Vec3(3, 0, 31)});
    Row onTheSpot(data), ahead(data);
    const size_t objects = ahead.world.objectCount();
    ahead.tick(6);
    EXPECT_EQ(ahead.world.objectCount(), objects) << "parts built ahead are not in the world";
    // prepareParts gives false for a cable whose parts are complete and true for one still without
    // them. The last tower's cable has had the same six frames as the first tower's and still has
    // none.
    EXPECT_FALSE(ahead.cable(0, 0).prepareParts(0)) << "all 30 built ahead";
    EXPECT_TRUE(onTheSpot.cable(0, 0).prepareParts(0)) << "too early for any";
    EXPECT_TRUE(ahead.cable(2, 0).prepareParts(0)) << "none for the last tower, never laid";

    for (Row* r : {&onTheSpot, &ahead}) {
        r->world.random().setSeed(7);
        r->lay();
    }
    // Equal counts show that laying brings the parts built ahead into the world, with none left
    // out and none built twice.
    EXPECT_EQ(ahead.world.objectCount(), onTheSpot.world.objectCount());
    EXPECT_EQ(ahead.world.componentCount(), onTheSpot.world.componentCount());
    EXPECT_EQ(ahead.world.random().rangeInt(0, 1000000),
              onTheSpot.world.random().rangeInt(0, 1000000));

    // Values are compared exactly, with no tolerance, because both rows should go through the same
    // steps on the same input. Only towers 0 and 1 are visited, as the last has no parts.
    auto same = [&](const char* when) {
        for (int k = 0; k < 2; ++k)
            for (int s = 0; s < 6; ++s) {
                CableCtrl& a = ahead.cable(k, s);
                CableCtrl& b = onTheSpot.cable(k, s);
                // A failed ASSERT leaves only this lambda. It protects the indexing below, and the
                // test itself carries on.
                ASSERT_EQ(a.cableParts.size(), 30u);
                for (size_t i = 0; i < 30; ++i) {
                    const qv::GameObject& pa = *a.cableParts[i];
                    const qv::GameObject& pb = *b.cableParts[i];
                    SCOPED_TRACE(std::string(when) + " tower " + std::to_string(k) + " slot " +
                                 std::to_string(s) + " part " + std::to_string(i));
                    EXPECT_EQ(pa.transform().position(), pb.transform().position());
                    EXPECT_EQ(pa.transform().rotation(), pb.transform().rotation());
                    auto* ja = pa.getComponent<qv::ConfigurableJoint>();
                    auto* jb = pb.getComponent<qv::ConfigurableJoint>();
                    EXPECT_EQ(ja->anchor(), jb->anchor());
                    EXPECT_EQ(ja->connectedAnchor(), jb->connectedAnchor());
                    // The joined bodies live in two separate worlds, so they can be matched by
                    // name but not by pointer.
                    EXPECT_EQ(ja->connectedBody()->gameObject().name(),
                              jb->connectedBody()->gameObject().name());
                    auto* ca = pa.getComponent<CablePartCtrl>();
                    auto* cb = pb.getComponent<CablePartCtrl>();
                    EXPECT_EQ(ca->colliderType, cb->colliderType);
                    EXPECT_EQ(ca->cablePartLine->transform().localScale(),
                              cb->cablePartLine->transform().localScale());
                    for (size_t e = 0; e < ca->cablePartEffect.size(); ++e)
                        EXPECT_EQ(ca->cablePartEffect[e]->activeSelf(),
                                  cb->cablePartEffect[e]->activeSelf());
                }
            }
    };
    same("laid");
    // The end pieces a frame later, then the cables hanging under the physics.
    for (Row* r : {&onTheSpot, &ahead})
        r->tick(1);
    same("a frame later");
    for (Row* r : {&onTheSpot, &ahead})
        r->run(0.5f);
    // A further 30 frames let any small difference in bodies or joints grow into different poses.
    same("half a second later");
}
