#pragma once

#include <gtest/gtest.h>

#include "engine/store/Prefs.h"
#include "game/core/ApplicationModel.h"
#include "game/core/MessageCenter.h"

// A fresh in-memory store and empty static slots for each test: the slots live for the whole
// process, so a listener left behind would hear the next test.
class CoreTest : public ::testing::Test {
 protected:
  CoreTest() { engine::Prefs::Install(engine::PreferenceStore::InMemory()); }
  ~CoreTest() override {
    game::MessageCenter::OnDiamondCntChange.Clear();
    game::MessageCenter::OnHintCntChanged.Clear();
    game::MessageCenter::OnDeleteCntChanged.Clear();
    game::MessageCenter::OnTaskChanged.Clear();
    game::ApplicationModel::OnUserProperty.Clear();
  }

  engine::PreferenceStore& store() { return engine::Prefs::Store(); }
};
