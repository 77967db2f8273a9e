/*
 * Drives the count setters of ApplicationModel and the static slots of MessageCenter, with
 * listeners that note what they hear in local vectors or counters. Add keeps several listeners
 * side by side, while Assign leaves just the latest. The lambdas capture locals by reference, so
 * the fixture must clear the slots before another test sends through them.
 */
#include <tuple>
#include <vector>

#include "core/CoreFixture.h"

using game::ApplicationModel;
using game::MessageCenter;
using game::TaskType;

namespace {

using Messages = CoreTest;

TEST_F(Messages, EveryEnabledCoinCounterHearsUntilItIsRemoved) {
  std::vector<int> first, second;
  auto firstId = MessageCenter::OnDiamondCntChange.Add([&](int to) { first.push_back(to); });
  MessageCenter::OnDiamondCntChange.Add([&](int to) { second.push_back(to); });

  ApplicationModel::DiamondCnt(320);
  MessageCenter::OnDiamondCntChange.Remove(firstId);
  // The first listener is gone by now, so its record ends at 320 while the second also gets 160.
  ApplicationModel::DiamondCnt(160);

  EXPECT_EQ(first, (std::vector<int>{320}));
  EXPECT_EQ(second, (std::vector<int>{320, 160}));
}

TEST_F(Messages, ANewBoardReplacesTheOldAsPropListener) {
  int oldBoard = 0, newBoard = 0;
  MessageCenter::OnHintCntChanged.Assign([&](int) { ++oldBoard; });
  MessageCenter::OnDeleteCntChanged.Assign([&](int) { ++oldBoard; });
  MessageCenter::OnHintCntChanged.Assign([&](int) { ++newBoard; });
  MessageCenter::OnDeleteCntChanged.Assign([&](int) { ++newBoard; });

  ApplicationModel::HintCnt(1);
  ApplicationModel::DeleteCnt(1);

  EXPECT_EQ(oldBoard, 0);
  EXPECT_EQ(newBoard, 2);
}

TEST_F(Messages, TaskReportsReachTheListenerOrAreLost) {
  // A report sent to an empty slot is dropped, not queued: Assign below brings no replay of it.
  MessageCenter::sendMsgTaskChange(TaskType::Main, 8, 80);  // no achievements page yet

  std::vector<std::tuple<TaskType, int, int>> reports;
  MessageCenter::OnTaskChanged.Assign(
      [&](TaskType type, int id, int change) { reports.emplace_back(type, id, change); });
  MessageCenter::sendMsgTaskChange(TaskType::Daily, 2, 1);
  MessageCenter::sendMsgTaskChange(TaskType::Main, 8, 160);

  EXPECT_EQ(reports, (std::vector<std::tuple<TaskType, int, int>>{{TaskType::Daily, 2, 1}, {TaskType::Main, 8, 160}}));
}

TEST_F(Messages, AListenerMayWriteTheValueAgain) {
  std::vector<int> heard;
  MessageCenter::OnDiamondCntChange.Add([&](int to) {
    heard.push_back(to);
    // The write re-enters this listener before the outer call returns. 5000 is above 999 and sends
    // 999, which is not, so the nesting ends after one step.
    if (to > 999) ApplicationModel::DiamondCnt(999);  // a nested send
  });

  ApplicationModel::DiamondCnt(5000);

  EXPECT_EQ(heard, (std::vector<int>{5000, 999}));
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 999);
}

}  // namespace
