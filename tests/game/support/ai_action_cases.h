// The case tables of the game's code through which the ship AI's actions
// choose, as a test or a harness writes them, each entry the guest address
// of its case: the tables of the five arithmetic actions (codes 10 to 14,
// and to 16 for the evasion offsets) and the one that names the
// computer-control modes 0 to 3 in traces.
#pragma once

void poke_ai_action_cases();
