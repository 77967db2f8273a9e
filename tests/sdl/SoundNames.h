#pragma once

// Every sound group the game plays.
inline constexpr const char* kGameSoundNames[] = {
    "button",      "click",         "insert_letter",     "remove_letter",
    "wrong_word",  "bought_joker",  "success_challenge", "success_level",
    "throw_coins", "collect_coins", "open gift",         "chest collect",
    "no_letter",
};
