#pragma once

#include <array>
#include <string>

namespace game {

// Constants the whole game shares. Every preference key lives here so that no other code spells
// one; a prefix is completed by the code that owns the key.
class GameConstant {
 public:
  GameConstant() = delete;

  static constexpr int HintPrice = 80;
  static constexpr int DeletePrice = 160;
  static constexpr int DailyStartYear = 2022;
  static constexpr int DailyStartMonth = 1;
  // Main levels up to this number ship inside the application; later ones are downloaded.
  static inline int MainLevelLocalCount = 100;

  // Analytics events, coin origins and rewarded-video positions.
  static constexpr const char* GameStart = "game_start";
  static constexpr const char* GameFinish = "game_finish";
  static constexpr const char* VedioButtonClic = "game_video_button_click";
  static constexpr const char* DailyLevelVedio = "daily_challenge";
  static constexpr const char* LoadLevelFail = "load_level_fail";
  static constexpr const char* LoadFailedRetry = "load_failed_retry";
  static constexpr const char* LoadFailedCancel = "load_failed_cancel";
  static constexpr const char* CoinObtain = "obtain_coin";
  static constexpr const char* ConsumeCoin = "consume_coin";
  static constexpr const char* DailyGift = "daily_gift";
  static constexpr const char* DailyGiftMultiesReward = "daily_gift_muly_reward";
  static constexpr const char* VictoryAd = "victory";
  // Also the prefix of the shop's daily free-video key: "shop_free" + yyyyMMdd.
  static constexpr const char* ShopVedio = "shop_free";
  static constexpr const char* PurchaseResult = "store_purchase_result";
  static constexpr const char* UseProp = "game_pop_use";

  // Store products, as the purchasing service's catalogue names them.
  static constexpr const char* Coins240 = "240 Coins";
  static constexpr const char* Coins500 = "500 Coins";
  static constexpr const char* Coins1200 = "1200 Coins";
  static constexpr const char* Coins2600 = "2600 Coins";
  static constexpr const char* RemoveAdsProduct = "RemoveAds";
  static constexpr const char* SpecialOffer1 = "Special Offer1";
  static constexpr const char* SpecialOffer2 = "Special Offer2";
  static constexpr const char* SpecialOffer3 = "Special Offer3";
  static constexpr const char* SpecialOffer4 = "Special Offer4";
  static constexpr const char* GreatDeal1 = "Great Deal1";
  static constexpr const char* MasterBundle1 = "Master Bundle1";
  static constexpr const char* SuperBundle1 = "Super Bundle1";
  static constexpr const char* MegaBundle1 = "Mega Bundle1";
  static constexpr std::array<const char*, 13> StoreProducts = {
      Coins240,      Coins500,      Coins1200,  Coins2600,     RemoveAdsProduct, SpecialOffer1, SpecialOffer2,
      SpecialOffer3, SpecialOffer4, GreatDeal1, MasterBundle1, SuperBundle1,     MegaBundle1};

  // Prefix of every level package URL: the content server's base address (setting
  // "content.server") followed by "lumo_es/assets_network/".
  static std::string commonUrlHearer();

  // Preference keys.
  static constexpr const char* DiamondCnt = "game_diamond";
  static constexpr const char* HintCount = "hint_count";
  static constexpr const char* DeleteCount = "delete_count";
  static constexpr const char* CurrentLevelId = "current_levelid";
  static constexpr const char* Tutor1Finished = "tutor1_finished";
  static constexpr const char* Tutor2Finished = "tutor2_finished";
  static constexpr const char* Tutor3Finished = "tutor3_finished";
  static constexpr const char* Tutor4Finished = "tutor4_finished";
  static constexpr const char* SoundSwitch = "SoundSwitch";
  static constexpr const char* MusicSwitch = "misic";
  static constexpr const char* PlayedTotalLevel = "played_total_levels";
  static constexpr const char* LastShareTimeStamp = "game_share_last_time";
  static constexpr const char* LoginDays = "log_in_days_record";
  static constexpr const char* PlayerFirstOpenEvent = "player_first_open_event";
  static constexpr const char* Coin240Purchased = "coin_240_purchased";
  static constexpr const char* Coin500Purchased = "coin_500_purchased";
  static constexpr const char* Coin1200Purchased = "coin_1200_purchased";
  static constexpr const char* Coin2600Purchased = "coin_2600_purchased";
  // A whole key despite its trailing "_".
  static constexpr const char* GreatDealPurchased = "today_only_gift_purchased_";
  static constexpr const char* SpecialOffer4CntDownStartKey = "special_offer_4_cnt_down_start";
  static constexpr const char* AdRemoved = "adremoved";
  static constexpr const char* SpecialOffer1CntDownStartKey = "special_offer_1_cnt_down_start";
  static constexpr const char* VariantName = "variant_name";

  // The analytics facade's own keys.
  static constexpr const char* UacDayRecord = "uac_25_record";
  static constexpr const char* UacOpenTimes = "uac_open_times";
  static constexpr const char* UacFirstOpenTime = "uac_first_open_time";
  static constexpr const char* UacRetentionDay1Logged = "uac_retention_day1_logged";
  static constexpr const char* UacRetentionWeekLogged = "uac_retention_week_logged";
  static constexpr const char* FirstOpenLogged = "first_open_logged";
  static constexpr const char* LifeTimeInterCnt = "lifeTimeInterCnt";
  static constexpr const char* LifeTimeRewardCnt = "lifeTimeRewardCnt";
  static constexpr const char* AdRevenueCache = "ad_revenue_cache";
  static constexpr const char* AdRevenueDetailCache = "ad_revenue_detail_cache";

  // Key prefixes.
  static constexpr const char* LevelPassed = "game_level_passed_";                // + level id
  static constexpr const char* SavedData = "game_saved_data_";                    // + level id
  static constexpr const char* TodayLogin = "today_login_";                       // + yyyy_MM_dd
  static constexpr const char* DailyDateUnlocked = "daily_date_unlocked_";        // + yyyyMMdd
  static constexpr const char* GiftClaimed = "gift_claimed_";                     // + yyyy-MM-index
  static constexpr const char* TaskCount = "task_count_";                         // + id, or yyyy-M-D-id
  static constexpr const char* TaskClaimed = "task_claimed_";                     // + id_stage, or yyyy-M-D-id
  static constexpr const char* TaskTipShowd = "task_showd_";                      // + id_stage, or yyyy-M-D-id
  static constexpr const char* TodayIsFirstLevel = "today_is_first_";             // + date
  static constexpr const char* TodayGreatDealPoped = "today_greate_deal_poped_";  // + yyyyMMdd
};

}  // namespace game
