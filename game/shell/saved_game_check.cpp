#include "game/shell/saved_game_check.h"

namespace {

bool checking_pass = false;

}  // namespace

bool saved_game_checking() { return checking_pass; }

SavedGameCheckingPass::SavedGameCheckingPass() : outer_(checking_pass) { checking_pass = true; }

SavedGameCheckingPass::~SavedGameCheckingPass() { checking_pass = outer_; }
