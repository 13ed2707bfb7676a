// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/TTSpeedHandler.h"

#include "platform/screen/services/MainThread.h"
#include "tests/motion/RecordingPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Action = std::function<void(TTSpeedHandler&)>;

// Runs the motion steps on the calling thread. The handlers here are made without a motion thread,
// so the platter moves by exactly count steps and the expected speeds and angles can be worked out
// beforehand.
void ticks(TTSpeedHandler& handler, int count)
{
    for (int i = 0; i < count; ++i)
        handler.tick();
}

// Everything the operations can change, to compare two handlers.
struct Fields {
    // The order of these members is the order of the values in fieldsOf() and in the literal of
    // StartsWithTheMotorOffAt45Rpm. Most are floats, so two swapped entries would still compile
    // and compare the wrong quantities.
    bool turntableShouldSpin;
    bool vinylOverride;
    float turntableSpinSpeed;
    float turntableSpeed;
    float turntableDeviation;
    float turntableTouchSpeed;
    float vinylSpinSpeed;
    float vinylSpeed;
    float turntableAngle;
    float vinylAngle;
    float filePosition;
    // Compares member by member without tolerance. That suits two handlers taken through identical
    // operations, whose results must agree exactly.
    bool operator==(const Fields&) const = default;
};

Fields fieldsOf(const TTSpeedHandler& handler)
{
    return { handler.turntableShouldSpin(), handler.vinylOverride(), handler.turntableSpinSpeed(),
             handler.selectedTurntableSpeed(), handler.turntableDeviation(), handler.turntableTouchSpeed(),
             handler.vinylSpinSpeed(), handler.vinylSpeed(), handler.turntableAngle(), handler.vinylAngle(),
             handler.filePosition() };
}

// Lets GoogleTest print readable values when two Fields differ; without an operator it can find,
// it would dump the raw bytes. It has to stay in the namespace of Fields to be found by
// argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Fields& f)
{
    return out << "{spin " << f.turntableShouldSpin << ", override " << f.vinylOverride << ", TSS "
               << f.turntableSpinSpeed << ", TS " << f.turntableSpeed << ", DEV " << f.turntableDeviation
               << ", TTS " << f.turntableTouchSpeed << ", VSS " << f.vinylSpinSpeed << ", VS " << f.vinylSpeed
               << ", angles " << f.turntableAngle << "/" << f.vinylAngle << ", position " << f.filePosition << "}";
}

// Compares the whole list, so a surplus or missing speed fails just as a wrong one does. An empty
// expected list therefore asserts that nothing was sent.
void expectSpeeds(const std::vector<float>& sent, const std::vector<float>& expected)
{
    // A differing count ends this function before the loop could index past the shorter list. The
    // ASSERT macro returns from this helper alone, so the calling test carries on with its next
    // case.
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_FLOAT_EQ(sent[i], expected[i]) << "speed " << i;
}

// Gives each test a fresh handler and a fresh player, not yet attached to each other. The
// table-driven tests declare locals of the same names that hide these, because every row needs a
// handler in its starting state.
class SpeedHandler : public testing::Test {
protected:
    // Queued display steps hold the handler and the player; let them run.
    void TearDown() override { platform::runPendingMainThreadRequests(); }

    std::shared_ptr<TTSpeedHandler> handler = TTSpeedHandler::createWithoutMotionThread();
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
};

TEST_F(SpeedHandler, StartsWithTheMotorOffAt45Rpm)
{
    EXPECT_FALSE(handler->isSpinning());
    // The motor being off gives 0 here although 0.75 rev/s is already selected: the selected speed
    // counts for the player once the motor is on.
    EXPECT_EQ(handler->turntableSpeed(), 0);
    EXPECT_EQ(handler->calculatePlayerSpeed(), 0);
    EXPECT_EQ(handler->selectedTurntableSpeed(), 0.75f);
    EXPECT_EQ(fieldsOf(*handler), (Fields { false, false, 0, 0.75f, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_FALSE(handler->hasPlayerDelegate());
    EXPECT_EQ(handler->display(), nullptr);
}

TEST_F(SpeedHandler, PlayerSpeedIsFourThirdsOfThePlatterSpeedWithDeviation)
{
    // The player's speed is speed x 4/3 x (1 + deviation), so 45 rpm plays at normal speed. For
    // 0.55 rev/s and 0.2 this is 0.7333 x 1.2 = 0.88.
    struct PlayerSpeedCase {
        float speed;
        float deviation;
        float playerSpeed;
    };
    const PlayerSpeedCase cases[] = {
        { 0.75f, 0, 1 },
        { 0.55f, 0, 0.73333335f },
        { 0.75f, 0.2f, 1.2f },
        { 0.75f, -0.2f, 0.8f },
        { 0.55f, 0.2f, 0.88f },
        // The deviation's sum and product stay in single precision: formed
        // in double this would be 0.87266666.
        { 0.55f, 0.19f, 0.872666717f },
    };
    // With the motor off every row would give 0. No tick is needed, since the result comes from
    // the selected speed and not from the speed the platter has ramped up to.
    handler->setTurntableSpins(true);
    for (const PlayerSpeedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " rev/s, deviation " << c.deviation);
        handler->setTurntableSpeed(c.speed);
        handler->setTurntableDeviation(c.deviation);
        // An exact comparison on purpose: EXPECT_FLOAT_EQ accepts a few neighbouring floats and
        // would let the double-precision result of the last row pass.
        EXPECT_EQ(handler->calculatePlayerSpeed(), c.playerSpeed);
        EXPECT_EQ(handler->turntableSpeed(), c.playerSpeed);
    }
}

// One row: before brings a new handler into the starting state, operation is the step under test,
// and sent lists the speeds the player must get from operation alone, in order.
struct OperationCase {
    const char* name;
    Action before;
    Action operation;
    std::vector<float> sent;
};

// Stands for "no preparation". An empty std::function would throw when called. It must be defined
// above the tables that copy it, because objects in one source file are initialised in the order
// of their definitions.
const Action nothing = [](TTSpeedHandler&) { };

const OperationCase operationCases[] = {
    { "motor on at 45 rpm", nothing, [](TTSpeedHandler& h) { h.setTurntableSpins(true); }, { 1 } },
    { "motor on at 33 rpm", [](TTSpeedHandler& h) { h.setTurntableSpeed(0.55f); },
      [](TTSpeedHandler& h) { h.setTurntableSpins(true); }, { 0.73333335f } },
    { "motor on with deviation", [](TTSpeedHandler& h) { h.setTurntableDeviation(0.2f); },
      [](TTSpeedHandler& h) { h.setTurntableSpins(true); }, { 1.2f } },
    { "motor off", [](TTSpeedHandler& h) { h.setTurntableSpins(true); },
      [](TTSpeedHandler& h) { h.setTurntableSpins(false); }, { 0 } },
    { "motor on when on", [](TTSpeedHandler& h) { h.setTurntableSpins(true); },
      [](TTSpeedHandler& h) { h.setTurntableSpins(true); }, { 1 } },
    { "motor off when off", nothing, [](TTSpeedHandler& h) { h.setTurntableSpins(false); }, { 0 } },
    { "speed with the motor off", nothing, [](TTSpeedHandler& h) { h.setTurntableSpeed(0.55f); }, { 0 } },
    { "speed with the motor on", [](TTSpeedHandler& h) { h.setTurntableSpins(true); },
      [](TTSpeedHandler& h) { h.setTurntableSpeed(0.55f); }, { 0.73333335f } },
    { "speed unchanged", [](TTSpeedHandler& h) { h.setTurntableSpins(true); },
      [](TTSpeedHandler& h) { h.setTurntableSpeed(0.75f); }, { 1 } },
    { "deviation with the motor on", [](TTSpeedHandler& h) { h.setTurntableSpins(true); },
      [](TTSpeedHandler& h) { h.setTurntableDeviation(-0.2f); }, { 0.8f } },
    { "deviation with the motor off", nothing, [](TTSpeedHandler& h) { h.setTurntableDeviation(0.2f); }, { 0 } },
    { "slider", [](TTSpeedHandler& h) { h.setTurntableSpins(true); },
      [](TTSpeedHandler& h) { h.setSliderValue(0.2f); }, { 1.2f } },
    { "touch speed accepted", nothing, [](TTSpeedHandler& h) { h.setTurntableTouchSpeed(0.3f); }, { 0.3f } },
    { "touch speed 0 from 0", nothing, [](TTSpeedHandler& h) { h.setTurntableTouchSpeed(0); }, { 0 } },
    { "touch speed 0 from 1.5",
      [](TTSpeedHandler& h) {
          // 1.5 has to be reached through 0.9, since a jump from 0 straight to 1.5 would be
          // filtered out. The 0 that follows is then itself a jump of 1.5 and is not sent.
          h.setTurntableTouchSpeed(0.9f);
          h.setTurntableTouchSpeed(1.5f);
      },
      [](TTSpeedHandler& h) { h.setTurntableTouchSpeed(0); }, {} },
    { "touch speed jump", nothing, [](TTSpeedHandler& h) { h.setTurntableTouchSpeed(1.5f); }, {} },
    { "record speed accepted", nothing, [](TTSpeedHandler& h) { h.setVinylSpeed(0.5f); }, { 0.5f } },
    { "record speed 0", [](TTSpeedHandler& h) { h.setVinylSpeed(0.5f); },
      [](TTSpeedHandler& h) { h.setVinylSpeed(0); }, {} },
    { "record speed jump", [](TTSpeedHandler& h) { h.setVinylSpeed(0.5f); },
      [](TTSpeedHandler& h) { h.setVinylSpeed(1.8f); }, {} },
    { "override on at the platter's speed",
      [](TTSpeedHandler& h) {
          // Three ticks bring the platter, and the record lying on it, to the full 0.75 rev/s.
          // Switching the override on then sends the record's own speed, 0.75, and not the motor's
          // player speed of 1.
          h.setTurntableSpins(true);
          ticks(h, 3);
      },
      [](TTSpeedHandler& h) { h.setVinylSpeedOverride(true); }, { 0.75f } },
    { "override on twice", nothing,
      [](TTSpeedHandler& h) {
          // The first call sends the resting record's speed, 0; the second finds the override
          // already on and adds nothing.
          h.setVinylSpeedOverride(true);
          h.setVinylSpeedOverride(true);
      },
      { 0 } },
    { "override off when off", nothing, [](TTSpeedHandler& h) { h.setVinylSpeedOverride(false); }, {} },
    { "override off with the motor on",
      [](TTSpeedHandler& h) {
          // No tick has run, so the platter has not begun to turn. The expected 1 thus shows that
          // giving the record back sends the selected speed, 0.75 x 4/3, and not the ramped one.
          h.setTurntableSpins(true);
          h.setVinylSpeedOverride(true);
      },
      [](TTSpeedHandler& h) { h.setVinylSpeedOverride(false); }, { 1 } },
    { "override off with the motor off", [](TTSpeedHandler& h) { h.setVinylSpeedOverride(true); },
      [](TTSpeedHandler& h) { h.setVinylSpeedOverride(false); }, { 0 } },
    // A speed button pressed while a finger drags the record replaces the
    // drag speed in the player.
    { "speed during override",
      [](TTSpeedHandler& h) {
          h.setTurntableSpins(true);
          h.setVinylSpeedOverride(true);
          h.setVinylSpeed(0.4f);
      },
      [](TTSpeedHandler& h) { h.setTurntableSpeed(0.55f); }, { 0.73333335f } },
    { "ticks", [](TTSpeedHandler& h) { h.setTurntableSpins(true); },
      [](TTSpeedHandler& h) {
          // The leading 0 is the record's speed at the moment the override goes on, as no tick has
          // turned it yet. The five ticks add no entry of their own.
          h.setVinylSpeedOverride(true);
          h.setVinylSpeed(-0.5f);
          ticks(h, 5);
      },
      { 0, -0.5f } },
};

TEST_F(SpeedHandler, EachOperationSendsItsSpeed)
{
    for (const OperationCase& c : operationCases) {
        SCOPED_TRACE(c.name);
        auto handler = TTSpeedHandler::createWithoutMotionThread();
        auto player = std::make_shared<RecordingPlayer>();
        handler->setPlayerDelegate(player);
        c.before(*handler);
        // Forgets what the preparation sent. The player is attached before the preparation runs,
        // so without this those speeds would be counted as the operation's.
        player->clearSpeeds();
        c.operation(*handler);
        expectSpeeds(player->speeds(), c.sent);
    }
}

// Takes two handlers through every row, one with a player and one without, and compares their
// state. This guards against a field being updated only on the path that sends a speed.
TEST_F(SpeedHandler, WithoutAPlayerChangesTheSameFieldsAndSendsNothing)
{
    for (const OperationCase& c : operationCases) {
        SCOPED_TRACE(c.name);
        auto withPlayer = TTSpeedHandler::createWithoutMotionThread();
        withPlayer->setPlayerDelegate(std::make_shared<RecordingPlayer>());
        auto withoutPlayer = TTSpeedHandler::createWithoutMotionThread();
        for (const auto& h : { withPlayer, withoutPlayer }) {
            c.before(*h);
            c.operation(*h);
        }
        EXPECT_EQ(fieldsOf(*withoutPlayer), fieldsOf(*withPlayer));

        // A player put on a turning platter gets the motor's speed, and only that.
        auto lateComer = std::make_shared<RecordingPlayer>();
        // The rows leave the handler in many states, so the expectation is derived from the state
        // itself. Under the override the motor does not rule the record, hence no motor speed is
        // sent even if the platter is on.
        withoutPlayer->setPlayerDelegate(lateComer);
        if (withoutPlayer->isSpinning() && !withoutPlayer->vinylOverride())
            expectSpeeds(lateComer->speeds(), { withoutPlayer->calculatePlayerSpeed() });
        else
            EXPECT_TRUE(lateComer->speeds().empty());
    }
}

// The motor is switched off between the two attachments. A detached player still being served
// would show { 1, 0 }, and the second player attached to a stopped platter must start with an
// empty list.
TEST_F(SpeedHandler, SendsToTheAttachedPlayerOnly)
{
    handler->setPlayerDelegate(player);
    handler->setTurntableSpins(true);
    handler->unsetPlayerDelegate();
    handler->setTurntableSpins(false);

    auto next = std::make_shared<RecordingPlayer>();
    handler->setPlayerDelegate(next);
    EXPECT_TRUE(next->speeds().empty());
    handler->setTurntableSpins(true);

    expectSpeeds(player->speeds(), { 1 });
    expectSpeeds(next->speeds(), { 1 });
}

TEST_F(SpeedHandler, APlayerAttachedToATurningPlatterGetsTheMotorsSpeed)
{
    struct Case {
        const char* name;
        bool motorOn;
        float platterSpeed;
        float deviation;
        std::vector<float> sent;
    };
    const Case cases[] = {
        { "motor off", false, 0.75f, 0, {} },
        { "45 rpm", true, 0.75f, 0, { 1 } },
        { "33 rpm, +10 %", true, 0.55f, 0.1f, { 0.55f * 4 / 3 * 1.1f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The speeds are set before the player is attached, so what the player receives can come
        // only from attaching it. For 33 rpm at +10 % that is 0.55 x 4/3 x 1.1, about 0.807.
        auto turning = TTSpeedHandler::createWithoutMotionThread();
        turning->setTurntableSpeed(c.platterSpeed);
        turning->setTurntableDeviation(c.deviation);
        turning->setTurntableSpins(c.motorOn);
        auto attached = std::make_shared<RecordingPlayer>();
        turning->setPlayerDelegate(attached);
        expectSpeeds(attached->speeds(), c.sent);
    }
}

// Counts what it is told and keeps the motor's state as it was then.
class TurntableWatcher final : public TTTurntableObserver {
public:
    void turntableDidChange(const TTSpeedHandler& speedHandler) override
    {
        // Reads the state during the call, so the expected pairs also prove that the handler has
        // stored the new value before it tells its observers.
        told.push_back({ speedHandler.isSpinning(), speedHandler.selectedTurntableSpeed() });
    }
    std::vector<std::pair<bool, float>> told;
};

TEST_F(SpeedHandler, TellsItsObserversOfEverySwitchAndSpeedForAsLongAsTheyLive)
{
    auto watcher = std::make_shared<TurntableWatcher>();
    handler->addTurntableObserver(watcher);
    handler->setTurntableSpins(true);
    handler->setTurntableSpeed(0.55f);
    handler->setTurntableDeviation(0.1f);
    handler->setTurntableSpins(false);
    // Four setters were called but three entries are expected: a change of deviation is not
    // reported to these observers.
    EXPECT_EQ(watcher->told, (std::vector<std::pair<bool, float>> { { true, 0.75f }, { true, 0.55f }, { false, 0.55f } }));

    // The handler must not own its observers. If it kept a strong reference, the watcher would
    // outlive the reset and the next assertion would fail.
    std::weak_ptr<TurntableWatcher> gone = watcher;
    watcher.reset();
    ASSERT_TRUE(gone.expired());
    handler->setTurntableSpins(true); // tells nobody, and does not fail
    EXPECT_TRUE(handler->isSpinning());
}

TEST_F(SpeedHandler, LetsGoOfAPlayerReplacedByAnother)
{
    std::weak_ptr<RecordingPlayer> first = player;
    // Moving empties the fixture's pointer, so the handler holds the last strong reference to the
    // first player. No tick has run either, as a queued display step would keep that player alive
    // too.
    handler->setPlayerDelegate(std::move(player));
    handler->setPlayerDelegate(std::make_shared<RecordingPlayer>());
    EXPECT_TRUE(first.expired());
}

// One row of speeds offered one after another to a fresh handler: sent lists those that reach the
// player, stored is the value the filter has at the end. The line number names a failing row.
struct FingerCase {
    int line;
    bool onRecord;
    std::vector<float> offered;
    std::vector<float> sent;
    float stored;
};

const FingerCase fingerCases[] = {
    // 1.8 is a jump of 1.3, which drags the stored speed to 0.63; -1 then a
    // jump of 1.63, which drags it to 0.63 - 1.63 x 0.1.
    { __LINE__, true, { 0.5f, 1.8f, -1.0f }, { 0.5f }, 0.467000008f },
    { __LINE__, false, { 0.5f, 1.8f, -1.0f }, { 0.5f }, 0.467000008f },
    { __LINE__, true, { -1.0f, -1.95f, -1.9f, -1.9f, -1.9f }, { -1.0f, -1.95f, -1.9f, -1.9f, -1.9f }, -1.9f },
    { __LINE__, true, { -1.0f, -1.95f, -3.0f }, { -1.0f, -1.95f }, -1.95500004f },
    { __LINE__, false, { -1.0f, -1.95f, -3.0f }, { -1.0f, -1.95f }, -1.95500004f },
    // A finger stopping on the record is taken at once and sends nothing.
    { __LINE__, true, { 0 }, {}, 0 },
    { __LINE__, true, { 0.9f, 1.5f, 0 }, { 0.9f, 1.5f }, 0 },
    // On the platter 0 is a speed like any other.
    { __LINE__, false, { 0 }, { 0 }, 0 },
    { __LINE__, false, { 0.9f, 0 }, { 0.9f, 0 }, 0 },
    { __LINE__, false, { 0.9f, 1.5f, 0 }, { 0.9f, 1.5f }, 1.35000002f },
    { __LINE__, true, { 2.5f, -2.5f }, {}, -0.0200000014f },
};

// The player hears that a hand has the record before the record's first
// speed, and that the motor has it back before the motor's: a hand's speeds
// are followed at once, the motor's ramped.
TEST_F(SpeedHandler, TellsThePlayerWhetherAHandOrTheMotorSetsTheSpeed)
{
    handler->setPlayerDelegate(player);
    handler->setTurntableSpins(true);
    // The counts stored with each hand change start from this point, so the motor's first 1 does
    // not shift them.
    player->clearSpeeds();
    handler->setVinylSpeedOverride(true);
    handler->setVinylSpeed(-0.5f);
    handler->setVinylSpeedOverride(true);
    handler->setVinylSpeedOverride(false);
    // Each pair holds the new state and the number of speeds received before it. The hand takes
    // over before any speed; the motor returns after 0 and -0.5, ahead of its own 1. The repeated
    // override in between leaves no entry.
    const std::vector<std::pair<bool, size_t>> expected = { { true, 0 }, { false, 2 } };
    EXPECT_EQ(player->handChanges(), expected);
    expectSpeeds(player->speeds(), { 0, -0.5f, 1 });

    // A player put on under the hand follows it too.
    handler->setVinylSpeedOverride(true);
    auto attached = std::make_shared<RecordingPlayer>();
    handler->setPlayerDelegate(attached);
    const std::vector<std::pair<bool, size_t>> told = { { true, 0 } };
    EXPECT_EQ(attached->handChanges(), told);
}

TEST_F(SpeedHandler, FingerSpeedsPassTheJumpFilter)
{
    for (const FingerCase& c : fingerCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        auto handler = TTSpeedHandler::createWithoutMotionThread();
        auto player = std::make_shared<RecordingPlayer>();
        handler->setPlayerDelegate(player);
        for (float speed : c.offered) {
            if (c.onRecord)
                handler->setVinylSpeed(speed);
            else
                handler->setTurntableTouchSpeed(speed);
        }
        expectSpeeds(player->speeds(), c.sent);
        EXPECT_FLOAT_EQ(c.onRecord ? handler->vinylSpeed() : handler->turntableTouchSpeed(), c.stored);
    }
}

TEST_F(SpeedHandler, OverrideTakesTheRecordFromThePlatterAndGivesItBack)
{
    handler->setTurntableSpins(true);
    ticks(*handler, 2);
    handler->setVinylSpeedOverride(true);
    EXPECT_TRUE(handler->vinylOverride());
    // Two ticks of spin-up give 0.21 and then 0.441. The record has followed the platter this far,
    // and switching the override on does not alter its speed by itself.
    EXPECT_FLOAT_EQ(handler->vinylSpinSpeed(), 0.441f);

    handler->setVinylSpeed(-0.5f);
    // This third tick brings the platter to its full 0.75 under the held record, the value the
    // record's stored speed takes when the override ends.
    ticks(*handler, 1);
    handler->setVinylSpeedOverride(false);
    EXPECT_FALSE(handler->vinylOverride());
    // The next drag's jump filter starts from the platter's speed.
    EXPECT_FLOAT_EQ(handler->vinylSpeed(), 0.75f);
}

// Holds the platter speed expected after each successive tick, counted from the end of the
// preparation, in revolutions per second.
struct PlatterTickCase {
    const char* name;
    Action before;
    std::vector<float> spinSpeeds;
};

// Spin-up multiplies the speed by 2.1 a tick and stops at the selected one: 0.21, 0.441, then
// 0.926 cut to 0.75. Run-down multiplies by 0.3: 0.75, 0.225, 0.0675, 0.02025, and the next value,
// about 0.006, becomes 0. A change between 33 and 45 rpm is complete after one tick.
const PlatterTickCase platterTickCases[] = {
    { "spin-up at 45 rpm", [](TTSpeedHandler& h) { h.setTurntableSpins(true); }, { 0.21f, 0.441f, 0.75f, 0.75f } },
    { "spin-up at 33 rpm",
      [](TTSpeedHandler& h) {
          h.setTurntableSpeed(0.55f);
          h.setTurntableSpins(true);
      },
      { 0.21f, 0.441f, 0.55f } },
    { "run-down",
      [](TTSpeedHandler& h) {
          h.setTurntableSpins(true);
          ticks(h, 3);
          h.setTurntableSpins(false);
      },
      { 0.225f, 0.0675f, 0.02025f, 0, 0 } },
    { "45 to 33 rpm",
      [](TTSpeedHandler& h) {
          h.setTurntableSpins(true);
          ticks(h, 3);
          h.setTurntableSpeed(0.55f);
      },
      { 0.55f } },
    { "33 to 45 rpm",
      [](TTSpeedHandler& h) {
          h.setTurntableSpeed(0.55f);
          h.setTurntableSpins(true);
          ticks(h, 3);
          h.setTurntableSpeed(0.75f);
      },
      { 0.75f } },
    { "at rest", nothing, { 0, 0 } },
};

TEST_F(SpeedHandler, TicksRampThePlatter)
{
    for (const PlatterTickCase& c : platterTickCases) {
        SCOPED_TRACE(c.name);
        auto handler = TTSpeedHandler::createWithoutMotionThread();
        c.before(*handler);
        for (float expected : c.spinSpeeds) {
            handler->tick();
            EXPECT_FLOAT_EQ(handler->turntableSpinSpeed(), expected);
        }
    }
}

// The degrees are what a single tick adds after the preparation, not absolute angles, and are
// negative when turning backwards.
struct AngleCase {
    const char* name;
    Action before;
    float platterDegrees;
    float recordDegrees;
};

const AngleCase angleCases[] = {
    { "45 rpm",
      [](TTSpeedHandler& h) {
          h.setTurntableSpins(true);
          ticks(h, 3);
      },
      12.5f, 12.5f },
    { "33 rpm",
      [](TTSpeedHandler& h) {
          h.setTurntableSpeed(0.55f);
          h.setTurntableSpins(true);
          ticks(h, 3);
      },
      9.1666667f, 9.1666667f },
    { "45 rpm with deviation",
      [](TTSpeedHandler& h) {
          h.setTurntableSpins(true);
          h.setTurntableDeviation(0.2f);
          ticks(h, 3);
      },
      15.0f, 15.0f },
    { "finger on the running platter",
      [](TTSpeedHandler& h) {
          h.setTurntableSpins(true);
          ticks(h, 3);
          h.setTurntableTouchSpeed(0.3f);
      },
      5.0f, 5.0f },
    { "finger on the resting platter", [](TTSpeedHandler& h) { h.setTurntableTouchSpeed(-0.6f); }, -10.0f, -10.0f },
    { "motor off and at rest", nothing, 0, 0 },
    { "record held by a finger",
      [](TTSpeedHandler& h) {
          h.setTurntableSpins(true);
          ticks(h, 3);
          h.setVinylSpeedOverride(true);
          h.setVinylSpeed(0);
          ticks(h, 1);
      },
      12.5f, 0 },
    { "record dragged by a finger at rest",
      [](TTSpeedHandler& h) {
          h.setVinylSpeedOverride(true);
          h.setVinylSpeed(0.3f);
          ticks(h, 1);
      },
      0, 5.0f },
};

TEST_F(SpeedHandler, TicksTurnPlatterAndRecord)
{
    for (const AngleCase& c : angleCases) {
        SCOPED_TRACE(c.name);
        auto handler = TTSpeedHandler::createWithoutMotionThread();
        c.before(*handler);
        // Taken after the preparation, whose own ticks have already turned both. The subtraction
        // works because no row gets near 360 degrees, where a wrap would spoil the difference.
        float platter = handler->turntableAngle();
        float record = handler->vinylAngle();
        handler->tick();
        EXPECT_FLOAT_EQ(handler->turntableAngle() - platter, c.platterDegrees);
        EXPECT_FLOAT_EQ(handler->vinylAngle() - record, c.recordDegrees);
    }
}

TEST_F(SpeedHandler, RecordFollowsTheFingerInOverride)
{
    struct RecordTickCase {
        const char* name;
        float fingerSpeed;
        std::vector<float> spinSpeeds;
    };
    // Holding the record stops it in the first tick, while pulling it back takes two, through -0.5
    // to -1. The finger's -1 passes the jump filter because the stored record speed is still 0
    // before the first drag.
    const RecordTickCase cases[] = {
        { "held", 0, { 0, 0 } },
        { "pulled backwards", -1.0f, { -0.5f, -1.0f } },
    };
    for (const RecordTickCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto handler = TTSpeedHandler::createWithoutMotionThread();
        handler->setTurntableSpins(true);
        ticks(*handler, 3);
        handler->setVinylSpeedOverride(true);
        handler->setVinylSpeed(c.fingerSpeed);
        for (float expected : c.spinSpeeds) {
            handler->tick();
            EXPECT_FLOAT_EQ(handler->vinylSpinSpeed(), expected);
        }
        // The platter keeps turning underneath.
        EXPECT_FLOAT_EQ(handler->turntableSpinSpeed(), 0.75f);
    }
}

TEST_F(SpeedHandler, AnglesWrapOnlyWhereTheyMust)
{
    handler->setTurntableSpins(true);
    // A hundred ticks at up to 12.5 degrees make more than 1200 degrees, so the angle passes 360
    // three times. The assertions stop at the first bad tick instead of repeating the failure.
    for (int i = 0; i < 100; ++i) {
        handler->tick();
        ASSERT_GE(handler->turntableAngle(), 0);
        ASSERT_LT(handler->turntableAngle(), 360);
        ASSERT_EQ(handler->vinylAngle(), handler->turntableAngle());
    }

    // Turned backwards by a finger, the platter (and the record on it) goes
    // below 0 and is not brought back.
    auto backwards = TTSpeedHandler::createWithoutMotionThread();
    // -0.6 turns by -10 degrees a tick and stays in force until changed, hence -20 after two
    // ticks.
    backwards->setTurntableTouchSpeed(-0.6f);
    ticks(*backwards, 2);
    EXPECT_FLOAT_EQ(backwards->turntableAngle(), -20.0f);
    EXPECT_FLOAT_EQ(backwards->vinylAngle(), -20.0f);

    // Dragged backwards in override, the record is brought back at once.
    auto dragged = TTSpeedHandler::createWithoutMotionThread();
    dragged->setVinylSpeedOverride(true);
    // -0.18 turns by -3 degrees, which becomes 357 within the same tick.
    dragged->setVinylSpeed(-0.18f);
    dragged->tick();
    EXPECT_FLOAT_EQ(dragged->vinylAngle(), 357.0f);
}

// The position is read once per tick and kept when the player goes. The second position, 0.5, is
// there so that a read from the detached player would show in both the stored value and the count.
TEST_F(SpeedHandler, TicksReadThePlayPositionWhileAPlayerIsAttached)
{
    player->setPosition(0.25f);
    handler->setPlayerDelegate(player);
    handler->tick();
    EXPECT_FLOAT_EQ(handler->filePosition(), 0.25f);
    EXPECT_EQ(player->positionReads(), 1);

    handler->unsetPlayerDelegate();
    player->setPosition(0.5f);
    handler->tick();
    EXPECT_FLOAT_EQ(handler->filePosition(), 0.25f);
    EXPECT_EQ(player->positionReads(), 1);
    // Ticks never send a speed.
    EXPECT_TRUE(player->speeds().empty());
}

TEST_F(SpeedHandler, APlayerReleasedDuringATickIsLetGoOnTheMainThread)
{
    // Watches the player without keeping it alive. After the two releases below, the step queued
    // by the tick holds the last reference, so the player is destroyed when the main thread has
    // run that step.
    std::weak_ptr<RecordingPlayer> watched = player;
    handler->setPlayerDelegate(player);
    handler->tick();
    handler->unsetPlayerDelegate();
    player.reset();
    EXPECT_FALSE(watched.expired());
    platform::runPendingMainThreadRequests();
    EXPECT_TRUE(watched.expired());
}

// Remembers what the handler last had it show; nothing while it was told nothing.
struct RecordingDisplay final : TTSpeedHandlerDisplay {
    void showVinylAngle(float degrees) override { vinylAngle = degrees; }
    void showTurntableAngle(float degrees) override { turntableAngle = degrees; }
    void showPickupPosition(float filePosition) override { pickupPosition = filePosition; }

    // Empty until the first call, which keeps "not shown yet" apart from a shown angle or position
    // of 0.
    std::optional<float> vinylAngle;
    std::optional<float> turntableAngle;
    std::optional<float> pickupPosition;
};

// Links a display to the fixture's handler, which gets a plain pointer and does not own it. The
// inherited TearDown() runs the queued steps before the display is destroyed, so none of them can
// reach a dead one.
class SpeedHandlerDisplay : public SpeedHandler {
protected:
    void SetUp() override { handler->setDisplay(&display); }

    RecordingDisplay display;
};

TEST_F(SpeedHandlerDisplay, ShowsTheMotionOnTheMainThread)
{
    player->setPosition(0.5f);
    handler->setPlayerDelegate(player);
    handler->setTurntableSpins(true);
    // The finger's 0.3 overrules the motor, so the four ticks turn the platter by 5 degrees each.
    handler->setTurntableTouchSpeed(0.3f);
    ticks(*handler, 4);
    // Queued, not shown by the tick itself.
    EXPECT_FALSE(display.vinylAngle);
    EXPECT_FALSE(display.pickupPosition);

    platform::runPendingMainThreadRequests();
    // An empty optional equals no number, so this fails both for a wrong angle and for one that
    // was not shown at all.
    EXPECT_EQ(display.vinylAngle, handler->vinylAngle());
    EXPECT_EQ(display.turntableAngle, handler->turntableAngle());
    // Rules out a pass in which both sides are simply still 0 because nothing turned.
    EXPECT_NE(display.turntableAngle, 0.0f);
    EXPECT_EQ(display.pickupPosition, 0.5f);
}

TEST_F(SpeedHandlerDisplay, ToneArmStaysWithoutAPlayer)
{
    player->setPosition(1);
    handler->setPlayerDelegate(player);
    handler->tick();
    platform::runPendingMainThreadRequests();
    EXPECT_EQ(display.pickupPosition, 1.0f);

    handler->unsetPlayerDelegate();
    // Would move the tone arm if the detached player were still read. The platter is started as
    // well, to show that the angles go on being displayed while the arm rests at 1.
    player->setPosition(0.25f);
    handler->setTurntableSpins(true);
    ticks(*handler, 3);
    platform::runPendingMainThreadRequests();
    EXPECT_EQ(display.pickupPosition, 1.0f);
    EXPECT_EQ(display.turntableAngle, handler->turntableAngle());
    EXPECT_NE(display.turntableAngle, 0.0f);
}

TEST_F(SpeedHandlerDisplay, ShowsNothingWhileNoDisplayIsLinked)
{
    handler->setPlayerDelegate(player);
    handler->setTurntableSpins(true);
    ticks(*handler, 2);
    platform::runPendingMainThreadRequests();
    // Needs the queued steps to have run, because reading an empty optional is undefined. The
    // record has followed the platter so far, which is why this one value also serves for the
    // record's angle below.
    float shown = *display.turntableAngle;

    // Another screen covers the deck.
    handler->setDisplay(nullptr);
    // Changed while nothing is linked: the display must keep the player's initial 0 until it is
    // linked again and then jump to 0.75.
    player->setPosition(0.75f);
    ticks(*handler, 2);
    platform::runPendingMainThreadRequests();
    EXPECT_EQ(display.turntableAngle, shown);
    EXPECT_EQ(display.vinylAngle, shown);
    EXPECT_EQ(display.pickupPosition, 0.0f);

    handler->setDisplay(&display);
    // The handler kept turning during the gap, so one tick after linking shows the current angle,
    // not the one where the display left off.
    handler->tick();
    platform::runPendingMainThreadRequests();
    EXPECT_EQ(display.turntableAngle, handler->turntableAngle());
    EXPECT_NE(display.turntableAngle, shown);
    EXPECT_EQ(display.pickupPosition, 0.75f);
}

#ifdef SOLMIRA_THREAD_CHECKS
// The handler's setters and its images belong to the main thread: a call
// from another thread, which would race with the display step, stops the
// program where it happens.
TEST(SpeedHandlerThreadRuleDeathTest, ASetterCalledOffTheMainThreadAborts)
{
    // Makes GoogleTest start the test program afresh for the dying process instead of merely
    // forking it, which is unreliable once threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, and the text is matched against what that process
    // writes to its error output. The handler is created on the child's main thread, so the setter
    // is the one call made from elsewhere, and the message must name it.
    EXPECT_DEATH(
        {
            std::shared_ptr<TTSpeedHandler> handler = TTSpeedHandler::createWithoutMotionThread();
            std::thread([&] { handler->setTurntableSpins(true); }).join();
        },
        "TTSpeedHandler::setTurntableSpins runs on the main thread only");
}
#endif

}
