#pragma once
// Building the one application state at start-up, and taking it down at quit.

#include "model/store_data.h"

namespace korvid {

// Gives every workspace and every pane whose id was already used earlier in the list
// a fresh id, so that a hand-edited or damaged store cannot put one terminal in two
// places. A renamed pane keeps its remembered folder and, in its own workspace, its
// place as the active pane.
void give_fresh_ids_to_duplicates(StoreData& data);

}  // namespace korvid
